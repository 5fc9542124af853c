#!/usr/bin/env python3
# Writes the menu scenes (MainMenu, Selection, TrainSelection, CutScene, GameOver) and their
# prefabs into assets/. The generated JSON is committed; run this after changing a menu layout.
import json
import os
import sys
from functools import partial

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

from scenegen.scene import (Outputs, button, call, canvas, full, image, indented_json, obj,  # noqa: E402
                            panel, part, prefab, text, text_key, ui_rect)
from scenegen import depot  # noqa: E402
from scenegen.materials import assign_materials  # noqa: E402
from scenegen.rules import BUTTON_RED, LEVELS_PER_MODE  # noqa: E402
from scenegen.trains import CAB_EYE, TRAINS, cab_view, display_model  # noqa: E402

# Menu models are placed as they are, unbatched, unless a call says static=True.
model_part = partial(part, static=False)
OUT = Outputs()


def save(path, data):
    assign_materials(data)
    OUT.add(path, indented_json(data))


# Colours
# Button faces carry white labels: each face is dark enough for 4.5:1 against white.
GOLD = [1.0, 0.78, 0.18]
GREEN = [0.1, 0.47, 0.2]
BLUE = [0.16, 0.42, 0.82]
RED = BUTTON_RED  # the rules table's buttonRed (the signals' red is signalRed)
GREY = [0.4, 0.42, 0.46]
DARK = [0.08, 0.1, 0.14]
ORANGE = [0.7, 0.32, 0.04]
PURPLE = [0.5, 0.3, 0.75]
CITY_TILE = [0.12, 0.33, 0.68]  # the city grid's tiles: white captions at well over 4.5:1
CARD_EDGE = [0.9, 0.93, 1.0]  # the mode cards' edge: not the focus ring's yellow
INK = [0.08, 0.1, 0.14]  # the panels that texts sit on over the 3D view
KEYS_HELP = [  # the keyboard, as the keys panel and the README list it
    ("Menus", "arrows or Tab move, Return or Space choose, Esc goes back"),
    ("Driving", "Up and Down set the speed, Space brakes, H sounds the horn"),
    ("Junctions", "hold Left or Right as the train passes the switch"),
    ("Pause", "Esc pauses the drive, and Esc again resumes it"),
    ("Replay", "End skips to the end, Esc leaves; Tab and Return work the bar"),
]
TOUCH_HELP = [  # the same by touch, as the keys panel shows it on a touch device
    ("Driving", "slide the lever up for speed, hold BRAKE to slow, HORN"),
    ("Junctions", "hold LEFT or RIGHT as the train passes the switch"),
    ("Pause", "the II button, top right, pauses the drive"),
]
PAD_HELP = [  # a game controller's, once one is in use
    ("Driving", "right trigger or stick up for speed, left trigger brakes, Y horn"),
    ("Junctions", "hold a shoulder or the D-pad Left or Right past the switch"),
    ("Menus", "D-pad or stick move, A chooses, B goes back, Start pauses"),
]
HELP_ROW = 56  # reference px from one row of the keys panel to the next

# ---------------------------------------------------------------- prefabs
BAR_WIDTH, BLOCK_WIDTH = 520, 130


def loading_overlay():
    """The loading overlay of every screen, the driving scene's too. It claims no progress: a
    block sweeps along the bar in real time (LoadingIndicator)."""
    return canvas("LoadingOverlay", 100, [
        panel("Backdrop", full(), [0.05, 0.07, 0.1], 1.0, children=[
            text("Title", "SWITCHBACK", 56, ui_rect((0.5, 0.62), size=(900, 80)), GOLD, bold=True),
            text("Loading", "Loading...", 44, ui_rect((0.5, 0.45), size=(600, 70)), bold=True),
            panel("Bar", ui_rect((0.5, 0.34), size=(BAR_WIDTH, 18)), [0.2, 0.24, 0.3], radius=9,
                  children=[panel("Block", ui_rect((0.5, 0.5), size=(BLOCK_WIDTH, 18)), GOLD,
                                  radius=9, oid="block")]),
            text("Tip", "Tip: slow down before the stop sign for a gentle stop.", 28,
                 ui_rect((0.5, 0.18), size=(1160, 44)), (0.8, 0.84, 0.9)),
        ])], oid="overlay", active=False,
        extra=[{"type": "LoadingIndicator", "block": {"ref": "block"},
                "travel": (BAR_WIDTH - BLOCK_WIDTH) / 2, "period": 1.6}])

# The settings' rows: ROW_PITCH apart, room for SETTINGS_SLOTS of them between the title and BACK.
ROW_WIDTH, ROW_HEIGHT, ROW_PITCH, SETTINGS_SLOTS = 520, 64, 72, 7
ROW_COLOUR = [0.16, 0.2, 0.28]


def switch_row(label, y, on_id, off_id, on_op, off_op, comp="Settings", target="panel"):
    """A settings row: the whole row is the switch (a finger expects it), its pill shows ON or OFF."""
    def side(name, word, colour, op, oid, active=None):
        return obj(label.replace("-", "") + name, [full(), image(ROW_COLOUR, 1.0, 14),
                                  {"type": "Button", "onClick": [call(target, comp, op)]}], [
            text("Label", label, 30, ui_rect((0, 0.5), (24, 0), (320, 56), pivot=(0, 0.5)),
                 bold=True, align="left"),
            panel("Pill", ui_rect((1, 0.5), (-12, 0), (140, 50), pivot=(1, 0.5)), colour, radius=18,
                  outline=((0.08, 0.08, 0.1), 3), raycast=False, children=[
                text("Word", word, 30, full(), bold=True)])], oid=oid, active=active)
    return panel(label.replace("-", "") + "Row", ui_rect((0.5, 0.5), (0, y), (ROW_WIDTH, ROW_HEIGHT)),
                 ROW_COLOUR, radius=14,
                 children=[side("On", "ON", GREEN, on_op, on_id),
                           side("Off", "OFF", RED, off_op, off_id, active=False)])


def language_row(y):
    """The LANGUAGE row: its button names the language read now and moves on to the next."""
    return panel("LanguageRow", ui_rect((0.5, 0.5), (0, y), (ROW_WIDTH, ROW_HEIGHT)), ROW_COLOUR,
                 radius=14, children=[
        text("Label", "Language", 30, ui_rect((0, 0.5), (24, 0), (210, 56), pivot=(0, 0.5)),
             bold=True, align="left"),
        button("Next", "", ui_rect((1, 0.5), (-12, 0), (260, 52), pivot=(1, 0.5)), BLUE,
               call("panel", "LanguageSwitch", "NextLanguage"), font=28, oid="languageNext",
               label_oid="languageName"),
    ])

def graphics_row(y):
    """The GRAPHICS row: one button at a time names the tier; pressing it picks the next."""
    buttons = []
    for tier, colour, nxt in (("Low", RED, "LowButton"), ("Medium", BLUE, "MediumButton"),
                              ("High", GREEN, "HighButton")):
        buttons.append(button("Graphics" + tier, tier.upper(),
                              ui_rect((1, 0.5), (-12, 0), (260, 52), pivot=(1, 0.5)), colour,
                              call("panel", "GraphicsSwitch", nxt), oid="graphics" + tier,
                              active=None if tier == "High" else False, font=28))
    return panel("GraphicsRow", ui_rect((0.5, 0.5), (0, y), (ROW_WIDTH, ROW_HEIGHT)), ROW_COLOUR,
                 radius=14, children=[
        text("Label", "Graphics", 30, ui_rect((0, 0.5), (24, 0), (210, 56), pivot=(0, 0.5)),
             bold=True, align="left")] + buttons)



def settings_panel():
    # A row for a stored choice of its own (StoredSwitch on an object of its own).
    def stored_switch(oid, key, on_default, on_id, off_id, **more):
        return obj(oid, [dict({"type": "StoredSwitch", "key": key, "onByDefault": on_default,
                               "onButton": {"ref": on_id}, "offButton": {"ref": off_id}}, **more)],
                   oid=oid)
    comps = [{"type": "Canvas", "sortOrder": 20},
             {"type": "Settings", "buttonSound": {"ref": "clickSound", "component": "AudioSource"},
              "soundOnButton": {"ref": "soundOn"}, "soundOffButton": {"ref": "soundOff"},
              "musicOnButton": {"ref": "musicOn"}, "musicOffButton": {"ref": "musicOff"}},
             # the race against the best run's ghost (its own switch: stored key Ghost)
             {"type": "GhostSwitch", "ghostOnButton": {"ref": "ghostOn"},
              "ghostOffButton": {"ref": "ghostOff"}},
             # the language the game is read in (stored key Language)
             {"type": "LanguageSwitch", "nameText": {"ref": "languageName", "component": "Text"}},
             # the renderer's quality tier (its own switch: stored keys Graphics, GraphicsPicked)
             {"type": "GraphicsSwitch", "lowButton": {"ref": "graphicsLow"},
              "mediumButton": {"ref": "graphicsMedium"}, "highButton": {"ref": "graphicsHigh"}}]
    rows = [("Sound", "soundOn", "soundOff", "SoundOnButton", "SoundOffButton", "Settings", "panel"),
            ("Music", "musicOn", "musicOff", "MusicOnButton", "MusicOffButton", "Settings", "panel"),
            ("Ghost", "ghostOn", "ghostOff", "GhostOnButton", "GhostOffButton", "GhostSwitch",
             "panel"),
            ("Left-handed", "leftOn", "leftOff", "SwitchOff", "SwitchOn", "StoredSwitch",
             "leftHandedSwitch"),
            ("Vibration", "buzzOn", "buzzOff", "SwitchOff", "SwitchOn", "StoredSwitch",
             "vibrationSwitch")]
    # The LANGUAGE row on top, the switches, then GRAPHICS, centred in the window
    assert len(rows) + 2 <= SETTINGS_SLOTS, "the settings window holds SETTINGS_SLOTS rows"
    ys = [ROW_PITCH * ((len(rows) + 1) / 2 - n) for n in range(len(rows) + 2)]
    return obj("SettingsPanel", comps, [
        panel("Dim", full(), [0, 0, 0], 0.6),
        panel("Window", ui_rect(size=(600, 700)), [0.1, 0.13, 0.2], radius=28,
              outline=([1.0, 0.78, 0.18], 4), children=[
            text("Title", "SETTINGS", 48, ui_rect((0.5, 1), (0, -50), (500, 64)), GOLD, bold=True),
            stored_switch("leftHandedSwitch", "LeftHanded", False, "leftOn", "leftOff"),
            stored_switch("vibrationSwitch", "Vibration", True, "buzzOn", "buzzOff",
                          needsVibration=True),
            language_row(ys[0])] + [
            switch_row(label, ys[n + 1], on_id, off_id, on_op, off_op, comp, target)
            for n, (label, on_id, off_id, on_op, off_op, comp, target) in enumerate(rows)] + [
            graphics_row(ys[-1]),
            button("Back", "BACK", ui_rect((0.5, 0), (0, 50), (240, 70)), BLUE,
                   call("panel", "Settings", "BackButton"), key="Escape"),
            button("Close", "X", ui_rect((1, 1), (-10, -10), (64, 64), pivot=(1, 1)), RED,
                   call("panel", "Settings", "CLoseButton")),
        ]),
    ], oid="panel", active=False)

save("prefabs/loading_overlay.json", loading_overlay())
save("prefabs/settings_panel.json", settings_panel())
for i, t in enumerate(TRAINS):
    save("prefabs/train_model_%d.json" % i, display_model(i, t))

# ---------------------------------------------------------------- shared scenery
def scenery(static=True, trees=True, forest=False):
    out = [model_part("Ground", "plane", [0.3, 0.55, 0.25] if not forest else [0.2, 0.42, 0.2],
                [0, 0, 0], [400, 1, 400], static=static, shadow=False),
           model_part("Ballast", "box", [0.45, 0.42, 0.38], [0, 0.1, 0], [4.2, 0.2, 400], static=static,
                shadow=False),
           model_part("RailL", "box", [0.55, 0.55, 0.6], [-0.75, 0.3, 0], [0.15, 0.2, 400],
                static=static, shadow=False),
           model_part("RailR", "box", [0.55, 0.55, 0.6], [0.75, 0.3, 0], [0.15, 0.2, 400],
                static=static, shadow=False)]
    for i in range(-20, 40):
        out.append(model_part("Sleeper%d" % (i + 20), "box", [0.35, 0.25, 0.15], [0, 0.2, i * 1.5],
                        [3.0, 0.12, 0.4], static=static, shadow=False))
    if trees:
        spots = [(-9, 6), (-12, 18), (-7, 30), (10, 10), (14, 24), (8, 40), (-16, 44), (18, 50),
                 (-6, 60), (12, 66), (-20, 12), (22, 32)]
        for n, (x, z) in enumerate(spots):
            h = 5 + (n % 3)
            out.append(model_part("Trunk%d" % n, "cylinder", [0.4, 0.27, 0.15], [x, h * 0.2, z],
                            [0.6, h * 0.4, 0.6], static=static))
            crown = model_part("Crown%d" % n, "cone", [0.12, 0.42 - 0.04 * (n % 3), 0.18],
                               [x, h * 0.4 + 2.0, z], [3.4, h, 3.4], static=static)
            if static:
                crown["components"][0]["sway"] = 0.35  # bends in the wind
            out.append(crown)
    out += [model_part("HillA", "sphere", [0.28, 0.5, 0.26], [-60, -8, 120], [90, 40, 60], static=static,
                 shadow=False),
            model_part("HillB", "sphere", [0.32, 0.52, 0.3], [70, -10, 140], [110, 45, 70],
                 static=static, shadow=False)]
    return out

def city_blocks():
    """A street of blocks on both sides of the line, where the forest has its trees."""
    out = [model_part("Street", "box", [0.32, 0.33, 0.36], [-11, 0.05, 30], [7, 0.1, 120]),
           model_part("Pavement", "box", [0.6, 0.6, 0.58], [9, 0.08, 30], [5, 0.16, 120])]
    spots = [(-20, 8, 8, 14), (-19, 22, 9, 22), (-21, 38, 8, 12), (-20, 54, 10, 28), (-22, 72, 9, 18),
             (16, 6, 7, 10), (17, 20, 8, 18), (18, 36, 9, 26), (16, 52, 8, 14), (19, 70, 10, 22)]
    shades = [[0.62, 0.55, 0.48], [0.5, 0.52, 0.58], [0.7, 0.64, 0.55], [0.45, 0.42, 0.44]]
    for n, (x, z, w, h) in enumerate(spots):
        out.append(model_part("Block%d" % n, "box", shades[n % len(shades)], [x, h / 2, z],
                              [w, h, w * 1.2]))
        out.append(model_part("Roof%d" % n, "box", [0.25, 0.26, 0.3], [x, h + 0.3, z],
                              [w + 0.4, 0.6, w * 1.2 + 0.4]))
    return out


def sun():
    return obj("Sun", [{"type": "Light", "intensity": 1.0}], rot=[50, -30, 0])

# Shots that must keep a whole train in the picture hold their 16:9 width in taller windows.
WIDE = 16 / 9


def cam(name, pos, rot, oid=None, active=None, fov=55, keep_width=WIDE, clouds=0.0):
    c = {"type": "Camera", "fieldOfView": fov, "keepWidthBelow": round(keep_width, 4),
         "fogStart": 80, "fogEnd": 300}
    if clouds:
        c["clouds"] = clouds
    return obj(name, [c], pos=pos, rot=rot, oid=oid, active=active)

def click_source(oid="clickSound", clip="click", name="ClickSound"):
    return obj(name, [{"type": "AudioSource", "clip": clip}], oid=oid)

def money(oid, s, anchor=(1, 1), pos=(-30, -30)):
    return panel("Money", ui_rect(anchor, pos, (260, 70), pivot=(1, 1)), [0.08, 0.1, 0.14], 0.85,
                 radius=35, outline=(GOLD, 3), children=[
        panel("Coin", ui_rect((0, 0.5), (12, 0), (46, 46), pivot=(0, 0.5)), GOLD, radius=23),
        text("Amount", s, 34, ui_rect((0, 0.5), (70, 0), (180, 60), pivot=(0, 0.5)), GOLD, bold=True,
             align="left", oid=oid)])

def title(s, y=-70, size=64, sub=None, width=760, x=0):
    """A screen's title and its subtitle, on a dark panel: the 3D view behind them is sky."""
    height = size + 30 + (44 if sub else 0)
    kids = [text("Title", s, size, ui_rect((0.5, 1), (0, -15 - size * 0.6), (width - 40, size + 20)),
                 GOLD, bold=True)]
    if sub:
        kids.append(text("Subtitle", sub, 28, ui_rect((0.5, 0), (0, 28), (width - 40, 40)),
                         (0.9, 0.93, 1.0)))
    top = y + size * 0.6 + 15
    return [panel("TitlePanel", ui_rect((0.5, 1), (x, top), (width, height), pivot=(0.5, 1)), INK,
                  0.88, radius=20, raycast=False, children=kids)]

# ---------------------------------------------------------------- MainMenu
def video_offer(*button_ids):
    """Shows the screen's watch-video buttons only while a rewarded video can be shown."""
    return obj("VideoOffer", [{"type": "VideoOffer",
                               "buttons": [{"ref": b} for b in button_ids]}])


def main_menu():
    mm = lambda op: call("controller", "MainMenu", op)
    menu = canvas("MenuCanvas", 0, title("SWITCHBACK", -80, 84,
                                         "Drive the line. Take the turns. Stop on the mark.",
                                         width=740, x=-40) + [
        money("moneyLabel", "  $0"),
        button("Play", "PLAY", ui_rect((0.5, 0.5), (0, 10), (380, 120)), GREEN, mm("PlayButton"),
               font=56, key="Return"),
        button("WatchVideo", "WATCH VIDEO  +$100", ui_rect((0.5, 0.5), (0, -110), (380, 76)), PURPLE,
               mm("WatchAdsButton"), font=28, oid="watchVideo"),
        button("Settings", "SETTINGS", ui_rect((0, 0), (30, 30), (230, 76), pivot=(0, 0)), BLUE,
               mm("SettingsButton"), font=28),
        button("RateUs", "RATE US", ui_rect((0.5, 0), (-250, 30), (240, 76), pivot=(0.5, 0)), ORANGE,
               mm("RateUsButton"), font=28),
        button("MoreGames", "MORE GAMES", ui_rect((0.5, 0), (0, 30), (240, 76), pivot=(0.5, 0)),
               ORANGE, mm("MoreGamesButton"), font=28),
        button("Privacy", "PRIVACY", ui_rect((0.5, 0), (262, 30), (264, 76), pivot=(0.5, 0)), GREY,
               mm("PrivacyPolicyButton"), font=28),
        button("Exit", "EXIT", ui_rect((1, 0), (-30, 30), (200, 76), pivot=(1, 0)), RED,
               mm("ExitButton"), font=28, key="Escape"),
        button("Keys", "KEYS", ui_rect((0, 1), (30, -100), (160, 56), pivot=(0, 1)), GREY,
               {"target": {"ref": "keysPanel"}, "activate": True}, font=26),
        obj("Help", [ui_rect((0, 1), (30, -30), (160, 56), pivot=(0, 1)),
                     image(GREY, 1.0, 16, ((0.08, 0.08, 0.1), 3)),
                     {"type": "Button", "onClick": [call("help", "URLButton", "Click")]},
                     {"type": "URLButton", "url": "https://switchbackstudio.com/help"}],
            [text("Label", "HELP", 26, full(), bold=True)], oid="help"),
    ])
    exit_prompt = obj("ExitPrompt", [{"type": "Canvas", "sortOrder": 30},
                                     {"type": "Exit", "buttonSound": {"ref": "clickSound",
                                                                      "component": "AudioSource"}}],
        [panel("Dim", full(), [0, 0, 0], 0.6),
         panel("Window", ui_rect(size=(760, 320)), [0.1, 0.13, 0.2], radius=28, outline=(GOLD, 4),
               children=[
            text("Question", "Leave the station?", 44, ui_rect((0.5, 1), (0, -70), (700, 60)), GOLD,
                 bold=True),
            text("Detail", "Do you really want to quit the game?", 28,
                 ui_rect((0.5, 0.5), (0, 10), (700, 40))),
            button("Yes", "YES", ui_rect((0.5, 0), (-130, 50), (220, 76), pivot=(0.5, 0)), RED,
                   call("exitPrompt", "Exit", "ExitYesButton")),
            button("No", "NO", ui_rect((0.5, 0), (130, 50), (220, 76), pivot=(0.5, 0)), GREEN,
                   call("exitPrompt", "Exit", "ExitNoButton"), key="Escape"),
         ])], oid="exitPrompt", active=False)
    def help_rows(group, rows, oid):
        kids = []
        for n, (what, how) in enumerate(rows):
            y = -n * HELP_ROW
            kids += [text("What%d" % n, what, 28, ui_rect((0, 1), (40, y), (200, 44), pivot=(0, 0.5)),
                          GOLD, bold=True, align="left"),
                     text("How%d" % n, how, 26, ui_rect((0, 1), (250, y), (880, 44), pivot=(0, 0.5)),
                          align="left")]
        return obj(group, [ui_rect((0.5, 1), (0, -130), (1160, 0), pivot=(0.5, 1))], kids, oid=oid)
    # Touch help on a touch device, the keys where a keyboard was used, both where both (InputHelp).
    base = 130 + len(KEYS_HELP) * HELP_ROW + 110
    keys_panel = obj("KeysPanel", [{"type": "Canvas", "sortOrder": 30},
                                   {"type": "InputHelp", "touchHelp": {"ref": "touchHelp"},
                                    "padHelp": {"ref": "padHelp"},
                                    "keysHelp": {"ref": "keysHelp"}, "frame": {"ref": "keysWindow"},
                                    "bothShift": -len(TOUCH_HELP) * HELP_ROW,
                                    "bothGrow": len(TOUCH_HELP) * HELP_ROW,
                                    "withoutKeysGrow": (len(TOUCH_HELP) - len(KEYS_HELP)) * HELP_ROW}], [
        panel("Dim", full(), [0, 0, 0], 0.6),
        panel("Window", ui_rect(size=(1160, base)), [0.1, 0.13, 0.2], radius=28, outline=(GOLD, 4),
              oid="keysWindow",
              children=[text("Head", "CONTROLS", 44, ui_rect((0.5, 1), (0, -60), (600, 60)), GOLD,
                             bold=True),
                        help_rows("TouchHelp", TOUCH_HELP, "touchHelp"),
                        help_rows("PadHelp", PAD_HELP, "padHelp"),
                        help_rows("KeysHelp", KEYS_HELP, "keysHelp"),
            button("Close", "CLOSE", ui_rect((0.5, 0), (0, 40), (240, 76), pivot=(0.5, 0)), BLUE,
                   {"target": {"ref": "keysPanel"}, "activate": False}, font=28, key="Escape")])],
        oid="keysPanel", active=False)
    controller = obj("MainMenuController", [{
        "type": "MainMenu", "loading": {"ref": "loading"}, "settingsPanel": {"ref": "settingsPanel"},
        "exitPanel": {"ref": "exitPrompt"},
        "totalEarning": {"ref": "moneyLabel", "component": "Text"},
        "buttonSound": {"ref": "clickSound", "component": "AudioSource"},
        "bgSound": {"ref": "bgMusic", "component": "AudioSource"},
        "rateUsUrl": "https://play.google.com/store/apps/details?id=com.switchbackstudio.switchback",
        "moreGamesUrl": "https://play.google.com/store/apps/developer?id=Switchback+Studio",
        "privacyPolicyUrl": "https://switchbackstudio.com/privacy-policy"}], oid="controller")
    music = obj("BackgroundMusic", [
        {"type": "AudioSource", "clip": "MainMenuBG", "loop": True, "volume": 0.7},
        {"type": "BGSound", "GamePlayBG": "GamePlayBG", "MainMenuBG": "MainMenuBG"}], oid="bgMusic")
    world3d = obj("Backdrop", None, scenery() + [
        prefab("prefabs/train_model_1.json", oid="showTrain", pos=[0, 0, 34], rot=[0, 180, 0])])
    objs = [music, click_source(), cam("MenuCamera", [7, 5, -4], [12, -25, 0]), sun(), world3d,
            menu, prefab("prefabs/settings_panel.json", oid="settingsPanel"), exit_prompt, keys_panel,
            prefab("prefabs/loading_overlay.json", oid="loading"), controller,
            video_offer("watchVideo")]
    # The ad manager, the analytics and the remote ad switch (their own prefab).
    objs.insert(1, prefab("prefabs/ad_services.json"))
    save("scenes/MainMenu.json", {"objects": objs})

# ---------------------------------------------------------------- Selection
def level_title(ref, k):
    """The title a level's source gives it ("Canal Crossing")."""
    name = "%s%02d" % ("city" if ref.startswith("city") else "forest", k)
    with open(os.path.join(ROOT, "assets", "levels", "src", name + ".json")) as f:
        return json.load(f)["title"]


def grid_marks(ref, city):
    return {"type": "LevelGridMarks", "city": city,
            "stars": [{"ref": "%s%dStars" % (ref, k), "component": "Text"} for k in range(1, LEVELS_PER_MODE + 1)],
            "doneMarks": [{"ref": "%s%dDone" % (ref, k)} for k in range(1, LEVELS_PER_MODE + 1)]}


TILE_W, TILE_H, TILE_STEP_X, TILE_STEP_Y = 206, 176, 218, 192


def level_button(mode_comp, ref, k, lock_child):
    num = text("Number", str(k), 48, ui_rect((0.5, 0.52), size=(120, 64)), bold=True)
    # A dimmed face with a padlock in its corner; the number and caption stay readable above it.
    # A tap on it says why the level is locked (LockedLevelNote); it goes when the level opens.
    lock = obj("Lock", [full(), image([0.05, 0.05, 0.08], 0.72, 18),
                        {"type": "Button", "onClick": [call("lockedNote", "LockedLevelNote", "Tell", k)]}],
               [panel("Shackle", ui_rect((0.88, 0.6), size=(22, 20)), [0.8, 0.8, 0.85], radius=8,
                      raycast=False),
                panel("Body", ui_rect((0.88, 0.5), size=(32, 24)), GOLD, radius=5, raycast=False)])
    caption = text("Caption", level_title(ref, k), 24, ui_rect((0.5, 0.14), size=(TILE_W - 10, 32)),
                   (0.95, 0.97, 1))
    # The forest grid's lock is its second child: its first is a plain face.
    face = obj("Face", [full()])
    kids = [lock, num, caption] if lock_child == 0 else [face, lock, num, caption]
    # the best stars on a dark band, and a done mark (LevelGridMarks fills them in)
    kids += [panel("StarBand", ui_rect((0.5, 1), (0, -6), (TILE_W - 12, 40), pivot=(0.5, 1)), INK,
                   0.85, radius=12, raycast=False, children=[
                 text("Stars", "", 30, ui_rect((0.5, 0.5), (12, 0), (120, 38)), GOLD, True,
                      oid="%s%dStars" % (ref, k))]),
             panel("Done", ui_rect((0, 1), (10, -6), (40, 40), pivot=(0, 1)), [1, 1, 1], radius=20,
                   raycast=False, outline=([0.05, 0.3, 0.1], 3), oid="%s%dDone" % (ref, k),
                   active=False, children=[
                 text("Tick", "\u2713", 30, full(), [0.05, 0.4, 0.12], bold=True)])]
    col, row = (k - 1) % 5, (k - 1) // 5
    r = ui_rect((0.5, 0.5), (-2 * TILE_STEP_X + col * TILE_STEP_X, 60 - row * TILE_STEP_Y),
                (TILE_W, TILE_H))
    color = CITY_TILE if mode_comp == "CityLevelSelection" else GREEN
    return obj("Level%d" % k, [r, image(color, 1.0, 18, ((0.05, 0.05, 0.1), 3)),
                               {"type": "Button", "enabled": False,
                                "onClick": [call(ref, mode_comp, "LoadLevel", k)]}],
               kids, oid="%s%d" % (ref, k))

def selection():
    ms = lambda op: call("modePanel", "ModeSelection", op)
    cg = lambda op: call("cityGrid", "CityLevelSelection", op)
    fg = lambda op: call("forestGrid", "ForestLevelSelection", op)
    mode_panel = obj("ModeSelectionPanel", [full(), image([0.07, 0.1, 0.16], 0.35),
        {"type": "ModeSelection", "cityModePanel": {"ref": "cityGrid"},
         "forestModePanel": {"ref": "forestGrid"}, "loading": {"ref": "loading"},
         "totalEarning": {"ref": "modeMoney", "component": "Text"},
         "settingsPanel": {"ref": "settingsPanel"},
         "buttonSound": {"ref": "clickSound", "component": "AudioSource"}}],
        title("SELECT MODE", width=680) + [
        money("modeMoney", "  $0"),
        obj("CityCard", [ui_rect((0.5, 0.5), (-250, 0), (420, 300)),
                         image([0.2, 0.35, 0.65], 1.0, 26, (CARD_EDGE, 4)),
                         {"type": "Button", "onClick": [ms("CityModeButton")]}], [
            panel("Skyline1", ui_rect((0.5, 0.6), (-120, 0), (60, 130)), [0.12, 0.18, 0.3], radius=4,
                  raycast=False),
            panel("Skyline2", ui_rect((0.5, 0.6), (-40, 20), (70, 170)), [0.1, 0.15, 0.26], radius=4,
                  raycast=False),
            panel("Skyline3", ui_rect((0.5, 0.6), (50, -10), (60, 110)), [0.14, 0.2, 0.34], radius=4,
                  raycast=False),
            panel("Skyline4", ui_rect((0.5, 0.6), (125, 10), (55, 150)), [0.12, 0.17, 0.3], radius=4,
                  raycast=False),
            text("Label", "CITY", 56, ui_rect((0.5, 0.17), size=(380, 70)), bold=True)]),
        obj("ForestCard", [ui_rect((0.5, 0.5), (250, 0), (420, 300)),
                           image([0.15, 0.45, 0.22], 1.0, 26, (CARD_EDGE, 4)),
                           {"type": "Button", "onClick": [ms("ForestModeButton")]}], [
            panel("Tree1", ui_rect((0.5, 0.6), (-110, 0), (70, 120)), [0.08, 0.3, 0.12], radius=30,
                  raycast=False),
            panel("Tree2", ui_rect((0.5, 0.6), (-20, 20), (80, 160)), [0.06, 0.26, 0.1], radius=36,
                  raycast=False),
            panel("Tree3", ui_rect((0.5, 0.6), (70, -5), (70, 110)), [0.1, 0.34, 0.14], radius=30,
                  raycast=False),
            panel("Tree4", ui_rect((0.5, 0.6), (140, 10), (55, 130)), [0.07, 0.28, 0.11], radius=26,
                  raycast=False),
            text("Label", "FOREST", 56, ui_rect((0.5, 0.17), size=(380, 70)), bold=True)]),
        button("Back", "BACK", ui_rect((0, 0), (30, 30), (200, 76), pivot=(0, 0)), GREY,
               ms("BackButton"), font=30, key="Escape"),
        button("Settings", "SETTINGS", ui_rect((1, 0), (-30, 30), (230, 76), pivot=(1, 0)), BLUE,
               ms("SettingsButton"), font=28),
        button("WatchVideo", "WATCH VIDEO  +$100", ui_rect((0.5, 0), (0, 30), (380, 76),
               pivot=(0.5, 0)), PURPLE, ms("WatchAdsButton"), font=28, oid="modeWatchVideo"),
    ], oid="modePanel")
    city_levels = [level_button("CityLevelSelection", "cityGrid", k, 0) for k in range(1, LEVELS_PER_MODE + 1)]
    city = obj("CityLevelGrid", [full(), image([0.1, 0.16, 0.3], 1.0),
        {"type": "CityLevelSelection", "modeSelectionPanel": {"ref": "modePanel"},
         "loading": {"ref": "loading"},
         "levels": [{"ref": "cityGrid%d" % k} for k in range(1, LEVELS_PER_MODE + 1)],
         "totalEarning": {"ref": "cityMoney", "component": "Text"},
         "settingsPanel": {"ref": "settingsPanel"},
         "buttonSound": {"ref": "clickSound", "component": "AudioSource"}},
        grid_marks("cityGrid", True)],
        title("CITY LEVELS", sub="Complete a level to open the next one", width=680) + [
        money("cityMoney", "  $0")] + city_levels + [
        button("Back", "BACK", ui_rect((0, 0), (30, 30), (200, 76), pivot=(0, 0)), GREY,
               cg("BackButton"), font=30, key="Escape"),
        button("Settings", "SETTINGS", ui_rect((1, 0), (-30, 30), (230, 76), pivot=(1, 0)), BLUE,
               cg("SettingsButton"), font=28),
        button("WatchVideo", "WATCH VIDEO  +$100", ui_rect((0.5, 0), (0, 30), (380, 76),
               pivot=(0.5, 0)), PURPLE, cg("WatchAdsButton"), font=28, oid="cityWatchVideo"),
    ], oid="cityGrid", active=False)
    forest_levels = [level_button("ForestLevelSelection", "forestGrid", k, 1) for k in range(1, LEVELS_PER_MODE + 1)]
    forest = obj("ForestLevelGrid", [full(), image([0.08, 0.24, 0.14], 1.0),
        {"type": "ForestLevelSelection", "modeSelectionPanel": {"ref": "modePanel"},
         "loading": {"ref": "loading"},
         "levels": [{"ref": "forestGrid%d" % k} for k in range(1, LEVELS_PER_MODE + 1)]},
        grid_marks("forestGrid", False)],
        title("FOREST LEVELS", sub="Complete a level to open the next one", width=680) +
        forest_levels + [
        button("Back", "BACK", ui_rect((0, 0), (30, 30), (200, 76), pivot=(0, 0)), GREY,
               fg("BackButton"), font=30, key="Escape"),
    ], oid="forestGrid", active=False)
    # Between the title (its panel ends 155 px from the top) and the tiles (from 213 px), where it
    # covers nothing and leaves a gap to both.
    note = panel("LockedNote", ui_rect((0.5, 1), (0, -184), (900, 44)), INK, 0.96,
                 radius=14, outline=(GOLD, 3), raycast=False, oid="lockedNotePanel", active=False,
                 children=[text("NoteText", "", 26, full(), oid="lockedNoteText")])
    ui = canvas("SelectionCanvas", 0, [mode_panel, city, forest, note],
                extra=[{"type": "LockedLevelNote", "note": {"ref": "lockedNotePanel"},
                        "noteText": {"ref": "lockedNoteText", "component": "Text"}}],
                oid="lockedNote")
    objs = [click_source(), cam("SelectionCamera", [-6, 4, -6], [10, 30, 0]), sun(),
            obj("Backdrop", None, scenery() + [
                prefab("prefabs/train_model_2.json", oid="showTrain", pos=[0, 0, 30], rot=[0, 180, 0])]),
            ui, prefab("prefabs/settings_panel.json", oid="settingsPanel"),
            prefab("prefabs/loading_overlay.json", oid="loading"),
            video_offer("modeWatchVideo", "cityWatchVideo")]
    save("scenes/Selection.json", {"objects": objs})

# ---------------------------------------------------------------- TrainSelection
# The shop's display track runs away from the camera at an angle; every train stands on it with
# its engine's centre at the same spot near the front, its coaches trailing off behind.
SHOP_ENGINE_AT = -2.0
SHOP_TRACK_LEN = 120.0


def train_selection():
    ts = lambda op: call("controller", "TrainSelection", op)
    trains = []
    for i, t in enumerate(TRAINS):
        trains.append(obj("Train%d" % i, None, [
            prefab("prefabs/train_model_%d.json" % i, oid="model%d" % i,
                   pos=[0, 0, -SHOP_ENGINE_AT], rot=[0, 180, 0]),
            canvas("NameTag", 1, [panel("NamePanel", ui_rect((0.5, 1), (0, -150), (520, 64)), INK,
                                        0.88, radius=18, raycast=False, children=[
                text("Name", t["name"].upper(), 40, full(), bold=True)])])],
            oid="train%d" % i, active=(i == 0)))
    mid = SHOP_TRACK_LEN / 2 - SHOP_ENGINE_AT - 10
    track = [model_part("Ballast", "box", [0.45, 0.42, 0.38], [0, 0.1, mid], [4.4, 0.2, SHOP_TRACK_LEN]),
             model_part("RailL", "box", [0.6, 0.6, 0.66], [-0.75, 0.3, mid], [0.15, 0.2, SHOP_TRACK_LEN]),
             model_part("RailR", "box", [0.6, 0.6, 0.66], [0.75, 0.3, mid], [0.15, 0.2, SHOP_TRACK_LEN]),
             model_part("Edge", "box", GOLD, [0, 0.02, mid], [6.0, 0.04, SHOP_TRACK_LEN])]
    track += depot.track_side(mid - SHOP_TRACK_LEN / 2, mid + SHOP_TRACK_LEN / 2)
    all_trains = obj("AllTrains", None, track + trains, oid="allTrains",
                     pos=[0, 0, 0], rot=[0, 38, 0])
    # The dialogs' words are ShopQuestion's, written when BUY is pressed; these are the defaults.
    dialog = lambda name, oid, head, body, buttons, ids=(None, None): obj(
        name, [{"type": "Canvas", "sortOrder": 25}], [
        panel("Dim", full(), [0, 0, 0], 0.6),
        panel("Window", ui_rect(size=(1200, 340)), [0.1, 0.13, 0.2], radius=28, outline=(GOLD, 4),
              children=[text("Head", head, 44, ui_rect((0.5, 1), (0, -65), (1140, 60)), GOLD, True,
                             oid=ids[0]),
                        text("Body", body, 28, ui_rect((0.5, 0.5), (0, 15), (1140, 40)),
                             oid=ids[1])] + buttons)],
        oid=oid, active=False)
    def labelled(b, oid):  # a button whose label ShopQuestion rewrites
        b["children"][0]["id"] = oid
        return b
    buy = dialog("BuyDialog", "buyDialog", "Buy this train?",
                 "The price is taken from your money.", [
        labelled(button("Yes", "BUY", ui_rect((0.5, 0), (-215, 50), (410, 76), pivot=(0.5, 0)),
                        GREEN, ts("BuyYesBtn"), key="Return", oid="buyYes", font=30),
                 "buyYesLabel"),
        labelled(button("No", "CANCEL", ui_rect((0.5, 0), (215, 50), (410, 76), pivot=(0.5, 0)),
                        GREY, ts("BuyNoBtn"), key="Escape", font=30), "buyNoLabel")],
        ("buyHead", "buyBody"))
    cash = dialog("InsufficientCashDialog", "cashDialog", "Not enough money!",
                  "Complete levels to earn more.", [
        button("Ok", "OK", ui_rect((0.5, 0), (0, 50), (220, 76), pivot=(0.5, 0)), BLUE, ts("OkBtn"),
               key="Escape")], (None, "cashBody"))
    ui = canvas("ShopCanvas", 0, title("CHOOSE YOUR TRAIN", -60, 44, width=680) + [
        panel("Money", ui_rect((1, 1), (-30, -30), (260, 70), pivot=(1, 1)), [0.08, 0.1, 0.14], 0.85,
              radius=35, outline=(GOLD, 3), children=[
            panel("Coin", ui_rect((0, 0.5), (12, 0), (46, 46), pivot=(0, 0.5)), GOLD, radius=23),
            text("Amount", "$0", 34, ui_rect((0, 0.5), (70, 0), (180, 60), pivot=(0, 0.5)), GOLD,
                 bold=True, align="left", oid="moneyLabel")]),
        panel("PriceTag", ui_rect((0.5, 0), (0, 130), (300, 70), pivot=(0.5, 0)), [0.08, 0.1, 0.14],
              0.85, radius=20, outline=(GOLD, 3), children=[
            text("Price", "$0", 40, full(), GOLD, bold=True, oid="priceLabel")]),
        button("Left", "<", ui_rect((0, 0.5), (40, 0), (110, 130), pivot=(0, 0.5)), BLUE,
               ts("LeftBtn"), font=64),
        button("Right", ">", ui_rect((1, 0.5), (-40, 0), (110, 130), pivot=(1, 0.5)), BLUE,
               ts("RightBtn"), font=64),
        button("Next", "DRIVE", ui_rect((1, 0), (-30, 30), (260, 90), pivot=(1, 0)), GREEN,
               ts("NextBtn"), oid="nextButton", font=40, key="Return"),
        button("Buy", "BUY", ui_rect((1, 0), (-30, 30), (260, 90), pivot=(1, 0)), ORANGE,
               [ts("BuyBtn"), call("controller", "ShopQuestion", "Ask")], oid="buyButton",
               active=False, font=40, key="Return"),
        button("Back", "BACK", ui_rect((0, 0), (30, 30), (200, 76), pivot=(0, 0)), GREY,
               ts("BackBtn"), font=30, key="Escape"),
        button("Settings", "SETTINGS", ui_rect((0, 1), (30, -30), (230, 70), pivot=(0, 1)), BLUE,
               ts("SettingsButton"), font=28),
        button("WatchVideo", "WATCH VIDEO  +$100", ui_rect((0.5, 0), (0, 30), (380, 76),
               pivot=(0.5, 0)), PURPLE, ts("WatchAdsButton"), font=28, oid="shopWatchVideo"),
    ])
    controller = obj("TrainSelectionController", [{
        "type": "TrainSelection", "trains": [{"ref": "train%d" % i} for i in range(4)],
        "trainsPrice": [t["price"] for t in TRAINS],
        "totalEarning": {"ref": "moneyLabel", "component": "Text"},
        "Price": {"ref": "priceLabel", "component": "Text"},
        "buyDialog": {"ref": "buyDialog"}, "insufficientCashDialog": {"ref": "cashDialog"},
        "nextButton": {"ref": "nextButton"}, "buyButton": {"ref": "buyButton"},
        "loading": {"ref": "loading"}, "allTrains": {"ref": "allTrains"},
        "settingsPanel": {"ref": "settingsPanel"},
        "buttonSound": {"ref": "clickSound", "component": "AudioSource"}}, {
        "type": "ShopQuestion", "shop": {"ref": "controller", "component": "TrainSelection"},
        "names": [text_key(t["name"]) for t in TRAINS],
        "head": {"ref": "buyHead", "component": "Text"},
        "body": {"ref": "buyBody", "component": "Text"},
        "cashBody": {"ref": "cashBody", "component": "Text"},
        "yesFace": {"ref": "buyYes", "component": "Image"},
        "yesLabel": {"ref": "buyYesLabel", "component": "Text"},
        "noLabel": {"ref": "buyNoLabel", "component": "Text"}}], oid="controller")
    # The shed's back wall fills the view above the trains to the picture's top edge: no beam or
    # sky in a strip across the top.
    shed = [model_part("Floor", "plane", [0.36, 0.35, 0.33], [0, 0, 0], [200, 1, 200], static=True,
                       shadow=False)] + depot.shed_wall(30, 120, 40)
    objs = [click_source(), cam("ShopCamera", [-2, 9, -33], [11, 3, 0], fov=40), sun(),
            obj("Shed", None, shed), all_trains, ui, buy, cash,
            prefab("prefabs/settings_panel.json", oid="settingsPanel"),
            prefab("prefabs/loading_overlay.json", oid="loading"), controller,
            video_offer("shopWatchVideo")]
    save("scenes/TrainSelection.json", {"objects": objs})

# ---------------------------------------------------------------- CutScene
def cut_scene():
    # Each train stands at the platform with its coaches, and its cab view waits on the line ahead
    # (behind the second shot's camera) for the cab shot.
    trains = [obj("CutTrain%d" % i, None, [
        prefab("prefabs/train_model_%d.json" % i, pos=[0, 0, 6]), cab_view(i, t)],
        oid="cutTrain%d" % i, active=False) for i, t in enumerate(TRAINS)]
    # The station stays through every shot: the chosen train stands at its platform.
    station = obj("Station", None, [
        model_part("Platform", "box", [0.6, 0.58, 0.55], [5, 0.5, 6], [4, 1, 40]),
        model_part("StationRoof", "box", [0.7, 0.2, 0.15], [6, 5, 6], [6, 0.3, 30]),
        model_part("PillarA", "cylinder", [0.3, 0.3, 0.32], [7.5, 2.5, -4], [0.4, 5, 0.4]),
        model_part("PillarB", "cylinder", [0.3, 0.3, 0.32], [7.5, 2.5, 16], [0.4, 5, 0.4])])
    first = obj("FirstShot", None, [cam("WideCamera", [-24, 14, -30], [18, 38, 0], fov=50,
                                        clouds=0.4)],
                oid="firstShot")
    # Ahead of the engine on the far side from the platform, looking back along the train.
    second = obj("SecondShot", None, [cam("TrainCamera", [-10, 4, 27], [5, 157, 0], fov=45,
                                          clouds=0.4)],
                 oid="secondShot", active=False)
    interior = obj("InteriorShot", None, [
        cam("CabCamera", list(CAB_EYE), [9, 0, 0], fov=60, clouds=0.4)],
        oid="interiorScene", active=False)
    # The bars reach far past any window's sides: the canvas is as wide as the window's aspect
    # makes it (1600 reference px at 20:9), so a fixed width leaves gaps on wide screens.
    bars = canvas("Letterbox", 10, [
        panel("Top", ui_rect((0.5, 1), (0, 0), (20000, 70), pivot=(0.5, 1)), [0, 0, 0],
              raycast=False),
        panel("Bottom", ui_rect((0.5, 0), (0, 0), (20000, 70), pivot=(0.5, 0)), [0, 0, 0],
              raycast=False),
        text("Caption", "Your train is ready for departure", 28,
             ui_rect((0.5, 0), (0, 20), (900, 40)), (0.9, 0.9, 0.9))])
    # The fades dim the shot, never black it out: each stays up for seconds (9-16 s, 18-25 s).
    fade_in = canvas("FadeIn", 40, [panel("Shade", full(), [0, 0, 0], 0.3, raycast=False)],
                     oid="fadeIn", active=False)
    fade_out = canvas("FadeOut", 39, [panel("Shade", full(), [0.02, 0.02, 0.05], 0.15,
                                            raycast=False)], oid="fadeOut", active=False)
    skip = canvas("SkipCanvas", 60, [
        button("Skip", "SKIP  >>", ui_rect((1, 0), (-30, 90), (220, 70), pivot=(1, 0)), GREY,
               call("controller", "CutSceneManager", "GoNext"), font=30, key="Escape")],
        oid="skipButton", active=False)
    controller = obj("CutSceneController", [{
        "type": "CutSceneManager", "firseScene": {"ref": "firstShot"},
        "secondScene": {"ref": "secondShot"}, "interiorScene": {"ref": "interiorScene"},
        "trains": [{"ref": "cutTrain%d" % i} for i in range(4)], "fadeIn": {"ref": "fadeIn"},
        "fadeOut": {"ref": "fadeOut"}, "loading": {"ref": "loading"},
        "hornSound": {"ref": "horn", "component": "AudioSource"},
        "skipButton": {"ref": "skipButton"}}], oid="controller")
    objs = [obj("Horn", [{"type": "AudioSource", "clip": "horn"}], oid="horn"), sun(),
            obj("Line", None, scenery(static=True)), station, first, second, interior,
            obj("Trains", None, trains), bars, fade_out, fade_in, skip,
            prefab("prefabs/loading_overlay.json", oid="loading"), controller]
    save("scenes/CutScene.json", {"objects": objs})

# ---------------------------------------------------------------- GameOver
def game_over():
    go = lambda op: call("controller", "GameOver", op)
    # Both outcomes share the earning panel and the two buttons along the bottom; next level sits
    # on its own above them, so the bottom row stays centred whether or not it shows.
    complete = panel("LevelCompleteDialog", ui_rect((0.5, 0.5), (0, 120), (920, 260)),
                     [0.1, 0.2, 0.14], 0.95, radius=30, outline=(GOLD, 5), children=[
        text("Head", "LEVEL COMPLETE!", 60, ui_rect((0.5, 1), (0, -65), (880, 80)), GOLD, True),
        # the run's stars, figures and the level's best (ResultDetails)
        text("Stars", "Well driven!", 56, ui_rect((0.5, 0.45), size=(880, 64)), GOLD,
             True, oid="runStars"),
        text("Figures", "", 24, ui_rect((0.5, 0.22), size=(880, 34)), (0.9, 0.95, 1),
             oid="runFigures"),
        text("Best", "", 24, ui_rect((0.5, 0.09), size=(880, 32)), (0.85, 0.9, 1),
             oid="runBest")],
        oid="completeDialog", active=False)
    failed = panel("LevelFailedPanel", ui_rect((0.5, 0.5), (0, 120), (920, 260)), [0.28, 0.08, 0.08],
                   0.95, radius=30, outline=(RED, 5), children=[
        text("Head", "LEVEL FAILED", 60, ui_rect((0.5, 1), (0, -65), (880, 80)), [1, 0.5, 0.45], True),
        # why, and what to do about it (ResultDetails)
        text("Cause", "Try again!", 40, ui_rect((0.5, 0.45), size=(880, 54)), bold=True,
             oid="failCause"),
        text("Hint", "Watch your speed, the turns and the crossings.", 24,
             ui_rect((0.5, 0.18), size=(880, 40)), oid="failTip")],
        oid="failedPanel", active=False)
    reward = panel("Reward", ui_rect((0.5, 0.5), (0, -55), (420, 70)), [0.08, 0.1, 0.14],
                   radius=24, outline=(GOLD, 3), children=[
        text("Caption", "EARNED", 24, ui_rect((0, 0.5), (24, 0), (170, 40), pivot=(0, 0.5)),
             (0.85, 0.9, 1), align="left"),
        text("Earning", "$ 0", 48, ui_rect((1, 0.5), (-24, 0), (200, 70), pivot=(1, 0.5)), GOLD,
             True, align="right", oid="earningText")])
    ui = canvas("ResultCanvas", 0, [
        panel("Shade", full(), [0.04, 0.06, 0.1], 0.55),
        text("Title", "RESULT", 44, ui_rect((0.5, 1), (0, -50), (600, 60)), (0.85, 0.9, 1), True),
        complete, failed, reward,
        button("NextLevel", "NEXT LEVEL", ui_rect((0.5, 0.5), (0, -150), (380, 80)), GREEN,
               go("NextLevelbtn"), oid="nextBtn", font=32, key="Return"),
        button("MainMenu", "MAIN MENU", ui_rect((0.5, 0), (-165, 60), (280, 90), pivot=(0.5, 0)),
               GREY, go("GotoMainMenubtn"), font=32, key="Escape"),
        button("Restart", "RESTART", ui_rect((0.5, 0), (165, 60), (280, 90), pivot=(0.5, 0)), ORANGE,
               go("RestartLevelbtn"), font=32),
        # the run just driven, again (ReplayOffer; shown when there is one)
        button("WatchReplay", "WATCH REPLAY", ui_rect((1, 1), (-30, -30), (280, 70), pivot=(1, 1)),
               BLUE, call("controller", "ReplayOffer", "WatchReplay"), oid="watchReplay", font=26),
    ])
    controller = obj("GameOverController", [{
        "type": "GameOver", "Loading": {"ref": "loading"},
        "LevelCompleteDialog": {"ref": "completeDialog"}, "nextBtn": {"ref": "nextBtn"},
        "LevelFailed": {"ref": "failedPanel"},
        "earningText": {"ref": "earningText", "component": "Text"},
        "buttonSound": {"ref": "clickSound", "component": "AudioSource"}}, {
        "type": "ResultDetails", "causeText": {"ref": "failCause", "component": "Text"},
        "tipText": {"ref": "failTip", "component": "Text"},
        "starsText": {"ref": "runStars", "component": "Text"},
        "figuresText": {"ref": "runFigures", "component": "Text"},
        "bestText": {"ref": "runBest", "component": "Text"}}, {
        "type": "ReplayOffer", "watchButton": {"ref": "watchReplay"}}], oid="controller")
    objs = [click_source(), cam("ResultCamera", [6, 4, -6], [10, -30, 0]), sun(),
            # the mode just played: the forest's trees or the city's blocks (ModeBackdrop)
            obj("ForestBackdrop", None, scenery(), oid="forestBackdrop", active=False),
            obj("CityBackdrop", None, scenery(trees=False) + city_blocks(), oid="cityBackdrop",
                active=False),
            obj("ShowTrain", None, [
                prefab("prefabs/train_model_0.json", oid="showTrain", pos=[0, 0, 26], rot=[0, 180, 0])]),
            obj("Backdrop", [{"type": "ModeBackdrop", "city": {"ref": "cityBackdrop"},
                              "forest": {"ref": "forestBackdrop"}}]),
            ui, prefab("prefabs/loading_overlay.json", oid="loading"), controller]
    save("scenes/GameOver.json", {"objects": objs})

main_menu(); selection(); train_selection(); cut_scene(); game_over()
sys.exit(OUT.finish("--check" in sys.argv[1:]))
