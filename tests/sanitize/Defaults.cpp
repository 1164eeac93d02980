// The sanitizers' options for every program of the sanitizer build. The runtime
// asks for them before main; ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS in the
// environment still come after these and win.
#define CTB_SANITIZE_EXPORT extern "C" __attribute__((visibility("default"), used))

CTB_SANITIZE_EXPORT const char* __asan_default_options()
{
    return "check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
           ":suppressions=" CTB_SANITIZE_DIR "/asan.supp";
}

CTB_SANITIZE_EXPORT const char* __lsan_default_options()
{
    return "suppressions=" CTB_SANITIZE_DIR "/lsan.supp:print_suppressions=0";
}

CTB_SANITIZE_EXPORT const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" CTB_SANITIZE_DIR "/ubsan.supp";
}
