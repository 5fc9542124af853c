"""The driving scene: the trains and levels as prefab instances, the GameManager with its sounds,
the camera and sun, the driving controls, the pause panel and the loading cover."""

from scenegen.scene import (HUD_BUTTON, button, call, canvas, full, mesh, obj, panel, prefab, ref,
                            text, ui_rect)
from scenegen.track import SPEED_LIMIT_KMH
from scenegen.trains import CHASE_FOV

SLIDER_MAX = 30.0  # the speed slider's top, in metres per second (108 km/h)
INK = (0.08, 0.09, 0.12)  # the panels that the driving screen's texts sit on
KEYS_LINE = "Esc resumes   Up/Down speed   Space brake   Left/Right junctions   H horn"
TOUCH_LINE = "Slide the lever for speed   hold BRAKE   hold LEFT or RIGHT at a junction"
PAD_LINE = "Start resumes   triggers speed and brake   shoulders junctions   Y horn"


def gm_call(op):
    return call("gm", "GameManager", op)


def build_gameplay(levels, trains):
    objs = []
    # trains (prefab instances)
    train_ids = []
    wagon_lists = []
    for i, (t, n) in enumerate(trains):
        tid = "train%d" % i
        train_ids.append(tid)
        objs.append({"prefab": "prefabs/%s.json" % t["prefab"], "id": tid, "name": t["name"],
                     "active": False})
        wagon_lists.append([ref("%s.wagon%d" % (tid, k + 1)) for k in range(n)])
    # levels (prefab instances, inactive until set-up picks one)
    city = [ref(l) for l in levels if l.startswith("city")]
    forest = [ref(l) for l in levels if l.startswith("forest")]
    for l in levels:
        objs.append({"prefab": "levels/%s.json" % l, "id": l, "active": False})
    gm = obj("GameManager", oid="gm", comps=[{
        "type": "GameManager",
        "trainSlider": ref("speedSlider", "Slider"),
        "mainCamera": ref("mainCamera"),
        "trainsEngine": [ref("%s.engine" % t) for t in train_ids],
        "train1Dabba": wagon_lists[0], "train2Dabba": wagon_lists[1],
        "train3Dabba": wagon_lists[2], "train4Dabba": wagon_lists[3],
        "cityLevels": city, "forestLevels": forest,
        "smoothSpeed": 0.04,
        "canvas": ref("drivingCanvas"),
        "pausePanel": ref("pausePanel"),
        "loading": ref("loading"),
        "hornSound": ref("horn", "AudioSource"),
        "trainRunningSound": ref("running", "AudioSource"),
        "trainBrakeSound": ref("brake", "AudioSource"),
    }], children=[
        obj("Horn", oid="horn", comps=[{"type": "AudioSource", "clip": "horn", "loop": False, "playOnAwake": False,
                                        "volume": 0.9}]),
        obj("Running", oid="running", comps=[
            {"type": "AudioSource", "clip": "running", "loop": True, "playOnAwake": False,
             "volume": 0.55},
            # pitch and level follow the train's speed, topping out at 90 km/h
            {"type": "RunningSound", "gameManager": ref("gm", "GameManager"),
             "source": ref("running", "AudioSource"), "topSpeed": 25.0, "lowPitch": 0.6,
             "highPitch": 1.5, "lowVolume": 0.25, "highVolume": 0.8}]),
        obj("Brake", oid="brake", comps=[{"type": "AudioSource", "clip": "brake", "loop": True, "playOnAwake": False,
                                          "volume": 0.7}]),
    ])
    objs.insert(0, gm)
    objs.insert(1, obj("Main Camera", oid="mainCamera", pos=(0, 8, -25), rot=(12, 0, 0), comps=[
        {"type": "Camera", "fieldOfView": CHASE_FOV, "near": 0.3, "far": 2600, "useSky": True,
         "skyTop": [0.26, 0.48, 0.84], "skyHorizon": [0.8, 0.87, 0.93],
         "fogStart": 300, "fogEnd": 1900, "clouds": 0.45},
        {"type": "ChaseCamera", "pitch": 18, "side": 4.0, "lookAhead": 80.0, "clearance": 8.0, "controlsShare": 0.3,
         "lag": 0.2, "sway": 0.25, "topSpeed": 25.0}]))
    # The sun, the sky and the fog are the level's (its time of day: scenegen/daylight.py); the
    # camera's sky is the day's, shown only while no level is active.

    objs.append(ghost_race())
    objs.append(driving_canvas())
    objs.append(notice_canvas())
    objs.append(pause_canvas())
    objs.append(pause_panel())
    objs.append(loading_cover())
    return {"objects": objs}


def hud_button(name, label, rect, color, press, release=None, key=None, font=30, oid=None):
    return button(name, label, rect, color, press, release, key=key, font=font, look=HUD_BUTTON,
                  oid=oid)


def speed_slider():
    return obj("SpeedSlider", oid="speedSlider", comps=[
        ui_rect((0, 0.5), (95, -10), (80, 430)),
        {"type": "Image", "color": [0.12, 0.13, 0.16], "alpha": 0.75, "cornerRadius": 16},
        {"type": "Slider", "minValue": 0, "maxValue": SLIDER_MAX, "value": 0, "vertical": True,
         "trackColor": [0.2, 0.2, 0.24], "fillColor": [0.2, 0.75, 0.35],
         "handleColor": [0.95, 0.95, 0.95], "handleSize": 46}])


def speed_panel():
    return obj("SpeedPanel", comps=[
        ui_rect((0.5, 1), (0, -48), (240, 70)),
        {"type": "Image", "color": list(INK), "alpha": 0.88, "cornerRadius": 14}],
        children=[obj("SpeedReadout", oid="speedText", comps=[
            ui_rect((0.5, 0.5), (0, 0), (240, 70)),
            {"type": "Text", "text": "", "fontSize": 40, "bold": True},
            {"type": "SpeedReadout", "gameManager": ref("gm", "GameManager"),
             "label": ref("speedText", "Text")}])])


def driving_canvas():
    """The driving controls: hidden (with everything on it) while a level's outcome is shown."""
    # Left-handed (stored key LeftHanded), the sides swap: the lever right, brake and horn left.
    sides = ["speedCaption", "speedSlider", "speedWarning", "brakeButton", "hornButton",
             "aidsAhead"]
    return obj("DrivingCanvas", oid="drivingCanvas", comps=[
        {"type": "Canvas", "sortOrder": 0},
        {"type": "HandedLayout", "mirrored": [ref(s) for s in sides]}], children=[
        panel("SpeedCaption", ui_rect((0, 0.5), (95, 232), (170, 40)), INK, 0.88, radius=10,
              oid="speedCaption", raycast=False, children=[text("Caption", "SPEED", 26, full(), bold=True)]),
        speed_slider(),
        obj("SpeedUp", comps=[{"type": "KeyBinding", "key": "Up", "target": ref("speedSlider"),
                               "sliderStep": 15.0}]),
        obj("SpeedDown", comps=[{"type": "KeyBinding", "key": "Down",
                                 "target": ref("speedSlider"), "sliderStep": -15.0}]),
        speed_panel(),
        # The track's speed triggers raise this signal; DriverAids keeps the warning below up
        # from then until the train keeps the limit or has left the zone.
        obj("ReduceSpeedText", oid="reduceSpeedText", active=False),
        # Left of the track-ahead box, right of the speed caption, below the speedometer.
        panel("SpeedWarning", ui_rect((0, 1), (186, -100), (630, 64), pivot=(0, 1)), INK, 0.94,
              radius=16, outline=((1.0, 0.3, 0.25), 4), raycast=False, oid="speedWarning",
              active=False,
              children=[text("WarningText", "REDUCE SPEED!  LIMIT %d km/h" % SPEED_LIMIT_KMH, 34,
                             full(), color=(1.0, 0.5, 0.45), bold=True)]),
        hud_button("BrakeButton", "BRAKE", ui_rect((1, 0), (-120, 105), (190, 120)),
                   (0.75, 0.12, 0.1), gm_call("BrakeButtonDown"), gm_call("BrakeButtonUp"),
                   key="Space", oid="brakeButton"),
        hud_button("HornButton", "HORN", ui_rect((1, 0), (-120, 245), (150, 80)),
                   (0.52, 0.34, 0.04), gm_call("HornSoundButton"), key="H", font=26,
                   oid="hornButton"),
        hud_button("LeftButton", "\u25c0 LEFT", ui_rect((0.5, 0), (-120, 80), (200, 100)),
                   (0.15, 0.3, 0.65), gm_call("LeftButtonDown"), gm_call("LeftButtonUp"),
                   key="Left", oid="leftButton"),
        hud_button("RightButton", "RIGHT \u25b6", ui_rect((0.5, 0), (120, 80), (200, 100)),
                   (0.15, 0.3, 0.65), gm_call("RightButtonDown"), gm_call("RightButtonUp"),
                   key="Right", oid="rightButton"),
        driver_aids(),
    ])


AHEAD_W, ROW_H, ROW_PAD = 560, 40, 12  # the track-ahead box: width, row height, padding


def driver_aids():
    """What lies ahead, from the level's own objects (DriverAids): the station, the speed limit
    and the next crossing in a column on the right, the junction cue above the junction buttons,
    and the first levels' one-line hints."""
    # DriverAids stacks the lines that say something from the top and sizes the box to them.
    def line(name, oid, row):
        return text(name, "", 26, ui_rect((0, 1), (14, -ROW_PAD - ROW_H * (row + 0.5)),
                                          (AHEAD_W - 28, 36), pivot=(0, 0.5)),
                    bold=True, align="left", oid=oid)
    # Below the speed warning's row, so the box has room for the longer languages' lines.
    column = panel("Ahead", ui_rect((1, 1), (-20, -176), (AHEAD_W, 2 * ROW_PAD + 3 * ROW_H),
                                    pivot=(1, 1)), INK,
                   alpha=0.88, radius=12, raycast=False, oid="aidsAhead", children=[
                       line("Station", "aidStation", 0), line("Limit", "aidLimit", 1),
                       line("Crossing", "aidCrossing", 2)])
    cue = panel("JunctionCue", ui_rect((0.5, 0), (0, 172), (720, 56)), (0.06, 0.07, 0.1),
                alpha=0.8, radius=14, outline=((1.0, 0.8, 0.1), 3), raycast=False,
                oid="junctionPanel", active=False, children=[
                    text("Cue", "", 32, full(), color=(1.0, 0.85, 0.2), bold=True,
                         oid="junctionCue")])
    # Below the track-ahead box, above the junction cue.
    hint = panel("Hint", ui_rect((0.5, 0.5), (0, -14), (1060, 66)), (0.08, 0.1, 0.16), alpha=0.94,
                 radius=14, outline=((1, 1, 1), 2, 0.6), raycast=False, oid="hintPanel",
                 active=False, children=[
                     text("HintText", "", 24, ui_rect((0, 0.5), (16, 0), (890, 56), pivot=(0, 0.5)),
                          align="left", oid="hintText"),
                     hud_button("HintOk", "OK", ui_rect((1, 0.5), (-75, 0), (130, 50)),
                                (0.15, 0.55, 0.25),
                                call("driverAids", "DriverAids", "DismissHint"), font=26)])
    return obj("DriverAids", oid="driverAids", comps=[
        {"type": "DriverAids", "gameManager": ref("gm", "GameManager"),
         "aheadPanel": ref("aidsAhead"), "stationText": ref("aidStation", "Text"),
         "limitText": ref("aidLimit", "Text"), "crossingText": ref("aidCrossing", "Text"),
         "junctionPanel": ref("junctionPanel"),
         "junctionCue": ref("junctionCue", "Text"), "leftButton": ref("leftButton", "Image"),
         "rightButton": ref("rightButton", "Image"), "hintPanel": ref("hintPanel"),
         "hintText": ref("hintText", "Text"), "warningSignal": ref("reduceSpeedText"),
         "speedWarning": ref("speedWarning"), "rowHeight": ROW_H, "boxPadding": ROW_PAD}],
        children=[column, cue, hint])


def pause_canvas():
    """The pause button, on a canvas of its own: it stays when the driving controls go."""
    return canvas("PauseCanvas", 5, [
        hud_button("PauseButton", "II", ui_rect((1, 1), (-60, -60), (84, 84)), (0.2, 0.22, 0.26),
                   gm_call("PauseButton"), key="Escape", font=34)])


def ghost_race():
    """The best run's ghost (GhostRace): a see-through engine and wagon that only are drawn, and
    the line that tells at each junction and at the stop how far ahead or behind it the train is."""
    def model(name, oid, scale):
        look = mesh("box", (0.4, 0.85, 1.0), static=False, shadow=False)
        look["alpha"] = 0.5
        return obj(name, oid=oid, active=False, children=[
            obj(name + "Body", pos=(0, scale[1] / 2 + 0.3, 0), scale=scale, comps=[look])])
    box = panel("GhostTime", ui_rect((0.5, 1), (0, -140), (360, 60)), (0.06, 0.06, 0.08),
                alpha=0.8, radius=14, raycast=False, oid="ghostTimeBox", active=False, children=[
                    text("GhostTimeText", "", 34, full(), bold=True, oid="ghostTimeText")])
    return obj("GhostRace", children=[
        model("GhostEngine", "ghostEngine", (3.0, 3.8, 11.0)),
        model("GhostWagon", "ghostWagon", (2.9, 3.4, 12.0)),
        canvas("GhostCanvas", 3, [box])], comps=[{
            "type": "GhostRace", "gameManager": ref("gm", "GameManager"),
            "ghostEngine": ref("ghostEngine"), "ghostWagon": ref("ghostWagon"),
            "timeBox": ref("ghostTimeBox"), "timeText": ref("ghostTimeText", "Text")}])


def notice_canvas():
    """What happened, told at once when a mishap ends the drive ("Wrong turn"); the LevelWatch
    on it also ends a level that cannot end by itself."""
    notice = panel("Notice", ui_rect((0.5, 1), (0, -200), (1000, 96)), (0.06, 0.06, 0.08),
                   alpha=0.82, radius=16, outline=((1.0, 0.3, 0.25), 4), raycast=False,
                   oid="notice", active=False, children=[
                       text("NoticeText", "", 46, full(), color=(1.0, 0.9, 0.3), bold=True,
                            oid="noticeText")])
    return canvas("NoticeCanvas", 4, [notice], extra=[{
        "type": "LevelWatch", "gameManager": ref("gm", "GameManager"), "notice": ref("notice"),
        "noticeText": ref("noticeText", "Text")}])


def pause_panel():
    """Opaque, over everything of the drive (the mishap's notice too): a paused game shows only
    the pause panel, with buttons as solid as the menus'."""
    return obj("PausePanel", oid="pausePanel", active=False, comps=[
        {"type": "Canvas", "sortOrder": 10},
        ui_rect((0.5, 0.5), (0, 0), (0, 0), stretch=True),
        {"type": "Image", "color": [0.05, 0.07, 0.1], "alpha": 1.0, "raycastTarget": True},
        # touch help on a touch device, the keys where a keyboard was used, both where both
        {"type": "InputHelp", "touchHelp": ref("pauseTouchHelp"), "keysHelp": ref("pauseKeysHelp"),
         "padHelp": ref("pausePadHelp")}],
        children=[
            text("PausedTitle", "PAUSED", 64, ui_rect((0.5, 0.5), (0, 190), (800, 80)),
                 bold=True),
            button("ResumeButton", "RESUME", ui_rect((0.5, 0.5), (0, 70), (360, 90)),
                   (0.1, 0.45, 0.2), gm_call("ResumeButton"), key="Escape", font=30),
            button("RestartButton", "RESTART", ui_rect((0.5, 0.5), (0, -40), (360, 90)),
                   (0.6, 0.36, 0.05), gm_call("RestartButton"), font=30),
            button("HomeButton", "HOME", ui_rect((0.5, 0.5), (0, -150), (360, 90)),
                   (0.2, 0.3, 0.6), gm_call("HomeButton"), font=30),
            text("Keys", KEYS_LINE, 24, ui_rect((0.5, 0), (0, 40), (1100, 36)),
                 (0.85, 0.88, 0.95), oid="pauseKeysHelp"),
            text("Touch", TOUCH_LINE, 24, ui_rect((0.5, 0), (0, 80), (1100, 36)),
                 (0.85, 0.88, 0.95), oid="pauseTouchHelp"),
            text("Pad", PAD_LINE, 24, ui_rect((0.5, 0), (0, 80), (1100, 36)),
                 (0.85, 0.88, 0.95), oid="pausePadHelp"),
        ])


def loading_cover():
    """The menus' loading overlay: the same on every screen, restart and home included."""
    return prefab("prefabs/loading_overlay.json", oid="loading")
