// glibc 2.35 gave hypot and hypotf new symbol versions, which a program
// built against a newer glibc asks for, so that it would not start on an
// older one. Qt's painting calls them. The linker hands the program's calls
// to these (LINKER:--wrap, portable/CMakeLists.txt), which pass them on to
// the versions that every glibc from 2.2.5 on has; the two differ only in how
// a range error was reported under the long-gone SVID error handling, which
// nothing here sets. Other libraries' calls stay with their own hypot.

extern "C" {
double festcard_glibc_hypot(double, double);
float festcard_glibc_hypotf(float, float);
__asm__(".symver festcard_glibc_hypot, hypot@GLIBC_2.2.5");
__asm__(".symver festcard_glibc_hypotf, hypotf@GLIBC_2.2.5");

double __wrap_hypot(double x, double y)
{
    return festcard_glibc_hypot(x, y);
}

float __wrap_hypotf(float x, float y)
{
    return festcard_glibc_hypotf(x, y);
}
}
