// The sanitizers' options for every program of the sanitizer build. The runtime
// asks for them before main; ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS in the
// environment still come after these and win.
#define CTB_SANITIZE_EXPORT extern "C" __attribute__((visibility("default"), used))

CTB_SANITIZE_EXPORT const char* __asan_default_options()
{
    // intercept_tls_get_addr=0: the runtime's __tls_get_addr hook takes a dynamic
    // TLS block that happens to sit 16 bytes into a page for an old glibc header
    // and hands the leak check a range it cannot read; the check then dies at exit
    // ("Tracer caught signal 11") on an address that moves with the environment.
    return "check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
           ":intercept_tls_get_addr=0:suppressions=" CTB_SANITIZE_DIR "/asan.supp";
}

CTB_SANITIZE_EXPORT const char* __lsan_default_options()
{
    return "suppressions=" CTB_SANITIZE_DIR "/lsan.supp:print_suppressions=0";
}

CTB_SANITIZE_EXPORT const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" CTB_SANITIZE_DIR "/ubsan.supp";
}
