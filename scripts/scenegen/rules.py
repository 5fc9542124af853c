"""The rules of the game from assets/levels/src/rules.json, the table the game's C++ reads too
(src/state/rules.h)."""

import json
import os

from scenegen.scene import ASSETS

RULES_FILE = os.path.join(ASSETS, "levels", "src", "rules.json")
with open(RULES_FILE) as _fh:
    _RULES = json.load(_fh)

# The limit in a speed zone and before the stop point, the speed above which the train controller
# warns and a stop fails. Signs and the warning say it in km/h.
SPEED_LIMIT_KMH = _RULES["speedZoneLimitKmh"]
KMH_PER_MPS = _RULES["kmhPerMetrePerSecond"]
# Seconds from the crossing start until the barriers are down; the road traffic is timed to it.
CROSSING_WAIT = float(_RULES["crossingWaitSeconds"])
LEVELS_PER_MODE = _RULES["levelsPerMode"]
# The palette's named colours, as lists (scene files write them as arrays).
SIGNAL_RED = list(_RULES["palette"]["signalRed"])
BUTTON_RED = list(_RULES["palette"]["buttonRed"])
