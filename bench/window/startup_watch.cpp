// Watches one desktop program start, from outside and the same way for any program: the time
// from its exec to the map of its first top-level window, and to its text painted, read from
// screenshots of that window polled as fast as the server gives them.
//
//   bench_startup_watch SECONDS PROGRAM [ARGS...]
//
// Prints "mapped MS text MS" (milliseconds after the exec) and ends the program (SIGTERM) after
// SECONDS. "Text painted" is the first screenshot holding at least half of the late ink: the
// pixels dark in the last screenshot that were not dark in the first one after the map (the
// text that arrived after the window's own chrome). Run it on a display of its own (xvfb-run):
// any window mapped there is taken for the program's. Exit code 1 when no window or no text
// showed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TFrame {
  double Ms = 0;
  int Width = 0, Height = 0;
  std::vector<unsigned char> Dark;  // one byte per pixel: 1 when dark
};

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool Capture(Display* display, Window window, TFrame& frame) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  frame.Width = attributes.width;
  frame.Height = attributes.height;
  frame.Dark.assign(static_cast<std::size_t>(frame.Width) * frame.Height, 0);
  for (int y = 0; y < frame.Height; ++y)
    for (int x = 0; x < frame.Width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
      frame.Dark[static_cast<std::size_t>(y) * frame.Width + x] = (r * 3 + g * 6 + b) < 1000;
    }
  XDestroyImage(image);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_startup_watch SECONDS PROGRAM [ARGS...]\n");
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bench_startup_watch: no display\n");
    return 2;
  }
  // A window may go between an event and a screenshot of it: such errors are no reason to stop.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }

  // Every top-level window mapped, with the time of its map; the one watched is the largest of
  // those on show (a splash or a first-run box hands over to the main window when it goes).
  std::map<Window, double> maps;
  Window window = None;
  std::vector<TFrame> frames;
  auto largest = [&] {
    Window best = None;
    long bestArea = 0;
    for (const auto& [candidate, at] : maps) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display, candidate, &attributes) ||
          attributes.map_state != IsViewable || attributes.override_redirect)
        continue;
      const long area = static_cast<long>(attributes.width) * attributes.height;
      if (attributes.width >= 200 && attributes.height >= 150 && area > bestArea) {
        best = candidate;
        bestArea = area;
      }
    }
    return best;
  };
  while (Since(start) < seconds * 1000) {
    bool changed = false;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == root) {
        maps.emplace(event.xmap.window, Since(start));
        changed = true;
      }
      if (event.type == UnmapNotify || event.type == DestroyNotify || event.type == ConfigureNotify)
        changed = true;
    }
    if (changed) {
      const Window now = largest();
      if (now != window) {
        if (std::getenv("VM_WATCH_DEBUG"))
          std::fprintf(stderr, "watching %lx from %.0f (%zu screenshots before)\n", now,
                       Since(start), frames.size());
        window = now;
        frames.clear();  // the screenshots of the window before are of no use
      }
    }
    if (window == None) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    TFrame frame;
    frame.Ms = Since(start);
    if (!Capture(display, window, frame)) continue;
    // Only the screenshots that differ from the one before are kept.
    if (frames.empty() || frames.back().Width != frame.Width ||
        frames.back().Height != frame.Height || frames.back().Dark != frame.Dark)
      frames.push_back(std::move(frame));
  }
  const double mapped = window != None ? maps[window] : -1;
  kill(child, SIGTERM);
  for (int i = 0; i < 200 && waitpid(child, nullptr, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (waitpid(child, nullptr, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  if (frames.size() < 2) {
    std::fprintf(stderr, "bench_startup_watch: %s\n", mapped < 0 ? "no window" : "no text");
    return 1;
  }
  const TFrame& first = frames.front();
  const TFrame& last = frames.back();
  // VM_WATCH_SHOT=FILE: the last screenshot's dark pixels as a PBM image, to see what was watched.
  if (const char* shot = std::getenv("VM_WATCH_SHOT")) {
    if (std::FILE* out = std::fopen(shot, "w")) {
      std::fprintf(out, "P1\n%d %d\n", last.Width, last.Height);
      for (std::size_t i = 0; i < last.Dark.size(); ++i)
        std::fputs(last.Dark[i] ? "1\n" : "0\n", out);
      std::fclose(out);
    }
  }
  std::vector<std::size_t> late;
  for (std::size_t i = 0; i < last.Dark.size(); ++i)
    if (last.Dark[i] &&
        (first.Width != last.Width || first.Height != last.Height || !first.Dark[i]))
      late.push_back(i);
  double text = -1;
  for (const TFrame& frame : frames) {
    if (frame.Width != last.Width || frame.Height != last.Height) continue;
    std::size_t shown = 0;
    for (std::size_t i : late) shown += frame.Dark[i];
    if (!late.empty() && shown * 2 >= late.size()) {
      text = frame.Ms;
      break;
    }
  }
  std::printf("mapped %.1f text %.1f\n", mapped, text);
  return text < 0 ? 1 : 0;
}
