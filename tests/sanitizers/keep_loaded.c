// Preloaded (LD_PRELOAD) into every process of a sanitized test run: dlclose does nothing, so a library
// stays mapped until exit.
//
// Mesa unloads its driver (swrast_dri.so: llvmpipe, with LLVM, libdrm and libelf behind it) from
// eglTerminate. Once it is unmapped, LeakSanitizer no longer scans the driver's globals, so every block
// the driver still points to from there reads as leaked, with frames it cannot name ("<unknown module>")
// and so cannot be suppressed either. Kept mapped, the driver's memory is reachable as it really is, and a
// genuine leak anywhere keeps a symbolised stack. Built without sanitizers, so preloading it into a
// program that has none (the shell popen starts) changes nothing there.
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
