// Compiled into every test program and into the sanitized builds of the program (not into the support library,
// whose unreferenced members the linker would drop): the sanitizers ask for these lists and options as they start.

// Fontconfig keeps its configuration and pattern caches for the life of the process and some of them count as lost;
// what the program itself allocates is still checked. GLib, GTK, D-Bus and the web engine keep their types, caches
// and connections for the life of the process in ways that count as lost too.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libdbus-1.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libwebkit2gtk-4.1.so\n";
}

// Pango loads the font configuration on a thread of glib's own and hands it over with glib's locks, which
// ThreadSanitizer does not see in those uninstrumented libraries, as GTK and the web engine do with their own
// threads; what the program itself shares is still checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libfontconfig.so\n"
           "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libpango-1.0.so\n"
           "called_from_lib:libpangoft2-1.0.so\n"
           "called_from_lib:libpangocairo-1.0.so\n"
           "called_from_lib:libcairo.so\n"
           "called_from_lib:libgdk_pixbuf-2.0.so\n"
           "called_from_lib:libgio-2.0.so\n"
           "called_from_lib:libgobject-2.0.so\n"
           "called_from_lib:libgtk-3.so\n"
           "called_from_lib:libgdk-3.so\n"
           "called_from_lib:libjavascriptcoregtk-4.1.so\n"
           "called_from_lib:libwebkit2gtk-4.1.so\n";
}


// Undefined behaviour aborts the test (-fno-sanitize-recover); the stack shows where it happened. The reports left
// out are listed in the file that the build names.
extern "C" const char* __ubsan_default_options() {
#ifdef TALVIK_UBSAN_SUPPRESSIONS
    return "print_stacktrace=1:suppressions=" TALVIK_UBSAN_SUPPRESSIONS;
#else
    return "print_stacktrace=1";
#endif
}
