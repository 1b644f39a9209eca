// Compiled into every test program (not into the support library, whose unreferenced members the linker would drop):
// LeakSanitizer asks for this list as it starts. Fontconfig keeps its configuration and pattern caches for the life
// of the process and some of them count as lost; what the program itself allocates is still checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
