// Starts a program on an X display and reports, in milliseconds from its start, when the screen
// first changes (the first painted window) and when it last changed before it stayed still for
// the settle time (the first screen fully drawn). Reads the root window's pixels every few
// milliseconds, then ends the program.
//   first_paint_probe <settle ms> <limit ms> <program> [arguments...]
// Prints: FIRST_PAINT_MS <n> SETTLED_MS <n>
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static uint64_t screenHash(Display* display, Window root, int width, int height) {
  XImage* image = XGetImage(display, root, 0, 0, (unsigned)width, (unsigned)height, AllPlanes,
                            ZPixmap);
  if (!image) return 0;
  uint64_t hash = 1469598103934665603ull;
  const size_t bytes = (size_t)image->bytes_per_line * (size_t)image->height;
  for (size_t i = 0; i < bytes; ++i) {
    hash ^= (unsigned char)image->data[i];
    hash *= 1099511628211ull;
  }
  XDestroyImage(image);
  return hash;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s <settle ms> <limit ms> <program> [arguments...]\n", argv[0]);
    return 2;
  }
  const double settleMs = atof(argv[1]);
  const double limitMs = atof(argv[2]);
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  const uint64_t blank = screenHash(display, root, attributes.width, attributes.height);

  const double start = nowMs();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[3], argv + 3);
    perror("exec");
    _exit(127);
  }
  double firstPaint = -1;
  double lastChange = -1;
  uint64_t previous = blank;
  for (;;) {
    const double now = nowMs();
    if (now - start > limitMs) break;
    if (lastChange >= 0 && now - lastChange > settleMs) break;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      fprintf(stderr, "the program ended early\n");
      XCloseDisplay(display);
      return 1;
    }
    const uint64_t hash = screenHash(display, root, attributes.width, attributes.height);
    if (hash != previous) {
      if (firstPaint < 0) firstPaint = now - start;
      lastChange = now - start;
      previous = hash;
    }
    nanosleep(&(struct timespec){0, 2000000}, NULL);
  }
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  XCloseDisplay(display);
  if (firstPaint < 0) {
    fprintf(stderr, "nothing was painted within %.0f ms\n", limitMs);
    return 1;
  }
  printf("FIRST_PAINT_MS %.0f SETTLED_MS %.0f\n", firstPaint, lastChange);
  return 0;
}
