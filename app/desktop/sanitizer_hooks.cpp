// Sanitizer builds only. Mesa and D-Bus keep a few small allocations until their libraries are
// unloaded at SDL_Quit, and frames of an unloaded library cannot be matched by a suppression; keeping
// every library loaded lets the one rule below match them. None of these hooks exists in normal builds.
#ifdef HP_SANITIZE

extern "C" {

int dlclose(void*) { return 0; }

const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
const char* __lsan_default_options() { return "print_suppressions=0"; }

// The sanitizer runtime of this compiler misreads glibc's dynamic TLS blocks of the GL driver's
// libraries and its leak check then crashes at exit ("Tracer caught signal 11"), failing a run that
// did nothing wrong. Not following __tls_get_addr keeps every other leak check.
const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

}

#endif
