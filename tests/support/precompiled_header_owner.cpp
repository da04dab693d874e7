// Nothing to compile: the target of this file builds the precompiled header that the test
// binaries of one application kind reuse (see tests/CMakeLists.txt).
