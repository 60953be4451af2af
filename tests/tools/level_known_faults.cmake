# Checks of the level validator that a catalogue level does not pass yet,
# by level number: sb_known_faults_<N> lists the checks (tools/cli/solve.h).
# Each is left out of the level's own entries and run on its own expecting
# the failure (tests/tools/CMakeLists.txt); strike it from here once the
# level passes it. Scribbles are listed for the first pass only.
set(sb_known_faults_6 scribbles)  # Level_AAK_R
set(sb_known_faults_7 scribbles)  # Level_AAJ_R
set(sb_known_faults_8 realtime layout)  # Level_AAQ_F
set(sb_known_faults_9 scribbles)  # Level_AAE_R
set(sb_known_faults_13 realtime scribbles layout)  # Level_AAM_R
set(sb_known_faults_17 naive layout)  # Level_AAW_F
set(sb_known_faults_18 layout)  # Level_AAN_R
set(sb_known_faults_19 layout)  # Level_AAP_R
set(sb_known_faults_21 layout)  # Level_AAL_F
set(sb_known_faults_22 scribbles layout)  # Level_AAB_R
set(sb_known_faults_23 layout)  # Level_AAR_F
set(sb_known_faults_28 realtime layout)  # Level_AAQ_F
set(sb_known_faults_30 realtime)  # Level_AAU_D
set(sb_known_faults_33 realtime layout)  # Level_AAM_R
set(sb_known_faults_35 hint realtime)  # Level_AAT_D
set(sb_known_faults_37 naive layout)  # Level_AAW_F
set(sb_known_faults_38 layout)  # Level_AAN_R
set(sb_known_faults_39 layout)  # Level_AAP_R
set(sb_known_faults_41 layout)  # Level_AAL_F
set(sb_known_faults_42 layout)  # Level_AAB_R
set(sb_known_faults_43 layout)  # Level_AAR_F
