// The one source of the tests' shared precompiled header (tests/CMakeLists.txt).
