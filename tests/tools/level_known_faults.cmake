# Checks of the level validator that a catalogue level does not pass yet,
# by level number: sb_known_faults_<N> lists the checks (tools/cli/solve.h).
# Each is left out of the level's own entries and run on its own expecting
# the refusal (tests/tools/CMakeLists.txt); strike it from here once the
# level passes it. The second pass lists what CI runs there: Descent levels
# all but the scribbles, the others their hint run.
# (Every catalogue level passes every check today.)
