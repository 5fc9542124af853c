# Writes game_rules.h from assets/levels/src/rules.json (and the train count from trains.json), so
# that the game's C++ reads the same table as the generators; a change to either file rebuilds it.
set(sb_rules_json ${CMAKE_SOURCE_DIR}/assets/levels/src/rules.json)
set(sb_trains_json ${CMAKE_SOURCE_DIR}/assets/levels/src/trains.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sb_rules_json} ${sb_trains_json})
file(READ ${sb_rules_json} sb_rules)
file(READ ${sb_trains_json} sb_trains)
string(JSON SB_RULE_SPEED_LIMIT_KMH GET "${sb_rules}" speedZoneLimitKmh)
string(JSON SB_RULE_KMH_PER_MPS GET "${sb_rules}" kmhPerMetrePerSecond)
string(JSON SB_RULE_CROSSING_WAIT GET "${sb_rules}" crossingWaitSeconds)
string(JSON SB_RULE_LEVELS_PER_MODE GET "${sb_rules}" levelsPerMode)
string(JSON SB_RULE_MONEY_PREFIX GET "${sb_rules}" moneyLabelPrefix)
string(JSON SB_RULE_TRAIN_COUNT LENGTH "${sb_trains}" trains)
configure_file(${CMAKE_CURRENT_LIST_DIR}/game_rules.h.in ${CMAKE_BINARY_DIR}/generated/state/game_rules.h
               @ONLY)
