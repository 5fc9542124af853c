"""Colours the level features share."""

from scenegen.rules import SIGNAL_RED

CITY_PALETTE = [(0.78, 0.72, 0.62), (0.66, 0.42, 0.33), (0.55, 0.58, 0.62), (0.85, 0.82, 0.74),
                (0.48, 0.52, 0.58), (0.72, 0.55, 0.40), (0.60, 0.64, 0.56), (0.82, 0.66, 0.52),
                (0.40, 0.44, 0.50), (0.90, 0.88, 0.84)]
CAR_COLOURS = [(0.85, 0.12, 0.1), (0.1, 0.3, 0.8), (0.95, 0.8, 0.1), (0.15, 0.6, 0.25),
               (0.9, 0.9, 0.92), (0.2, 0.2, 0.22), (0.95, 0.45, 0.1)]
WHITE = (0.95, 0.95, 0.95)
RED = tuple(SIGNAL_RED)  # the signals' and barriers' red (the rules table's signalRed)
POST = (0.35, 0.36, 0.38)
