// Built into every program of a sanitizer build: the defaults that
// AddressSanitizer reads before the program starts.
//
// clang 14's AddressSanitizer follows each call to __tls_get_addr and, when
// a dynamic TLS block begins 16 bytes past a page boundary, takes the 16
// bytes before it for an old glibc's block header. With today's glibc they
// are not, and LeakSanitizer's scan at exit then reads a made-up range and
// faults ("Tracer caught signal 11"), depending only on where the
// allocator happened to put a block of a library loaded at run time (the
// picture and template libraries' dependencies). Not following those calls
// loses nothing: the blocks stay reachable through each thread's DTV.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
