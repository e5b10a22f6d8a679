/* hello.exe: the small program of the example product.  It shows one box
   and ends.  Built with mingw-w64:
     i686-w64-mingw32-gcc -Os -s -mwindows -o hello.exe hello.c */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    MessageBoxA(NULL, "Hello from the Ostrivane example product.", "Hello", MB_OK | MB_ICONINFORMATION);
    return 0;
}
