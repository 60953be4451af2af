// The precompiled header of the test programs is built from this file (see
// tests/CMakeLists.txt); it has no code of its own.
