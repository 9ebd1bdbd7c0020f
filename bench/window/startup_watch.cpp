// Watches one desktop program start, from outside and the same way for any program: the time
// from its exec to the map of its main window, and to its first verse painted, read from
// screenshots of that window polled as fast as the server gives them.
//
//   bench_startup_watch SECONDS X,Y,W,H PROGRAM [ARGS...]
//
// Prints "mapped MS text MS" (milliseconds after the exec) and ends the program (SIGTERM) after
// SECONDS. The main window is the largest top-level window on show (a splash hands over to it).
// X,Y,W,H is where the first verse's lines are in that window once it is painted (pixels of the
// window); "text painted" is the first screenshot in which that rectangle shows what it shows in
// the last one, or the same moved by up to 8 pixels: at least half of its dark pixels (the text's
// ink), and no more than half as many dark pixels besides (a window not painted yet is black, and
// is no text). Run it on a display of
// its own (xvfb-run): any window mapped there is taken for the program's. Exit code 1 when no
// window showed or the rectangle held no text at the end.
//
// Only the rectangle and a margin around it are read from the display, unless VM_WATCH_SHOT=FILE
// (writes the last screenshot's dark pixels as PBM, with the rectangle framed) or
// VM_WATCH_FRAMES=FOLDER (every screenshot kept) ask for whole screenshots to look at;
// VM_WATCH_DEBUG=1 prints the windows watched and the exec's wall-clock time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// How far the first verse's lines may lie from their last place and still count as painted.
constexpr int kShift = 8;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A screenshot of the part x, y, w, h of the window (the whole window when w is 0), clipped to
// the window; the frame keeps the window's size, with the pixels outside the part not dark.
bool Capture(Display* display, Window window, TFrame& frame, int x0, int y0, int w, int h) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  if (w == 0) {
    x0 = y0 = 0;
    w = attributes.width;
    h = attributes.height;
  }
  w = std::min(w, attributes.width - x0);
  h = std::min(h, attributes.height - y0);
  if (w <= 0 || h <= 0) return false;
  XImage* image = XGetImage(display, window, x0, y0, w, h, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  frame.Width = attributes.width;
  frame.Height = attributes.height;
  frame.Dark.assign(static_cast<std::size_t>(frame.Width) * frame.Height, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
      frame.Dark[static_cast<std::size_t>(y0 + y) * frame.Width + x0 + x] =
          (r * 3 + g * 6 + b) < 1000;
    }
  XDestroyImage(image);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int rx = 0, ry = 0, rw = 0, rh = 0;
  if (argc < 4 || std::sscanf(argv[2], "%d,%d,%d,%d", &rx, &ry, &rw, &rh) != 4 || rx < 0 ||
      ry < 0 || rw <= 0 || rh <= 0) {
    std::fprintf(stderr, "usage: bench_startup_watch SECONDS X,Y,W,H PROGRAM [ARGS...]\n");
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
  if (std::getenv("VM_WATCH_DEBUG")) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "exec at %.6f\n", now.tv_sec + now.tv_nsec / 1e9);
  }
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }

  // Every top-level window mapped, with the time of its map; the one watched is the largest of
  // those on show (a splash or a first-run box hands over to the main window when it goes).
  std::map<Window, double> maps;
  Window window = None;
  std::vector<TFrame> frames;
  // Only the first verse's rectangle and the margin it may move in is read from the display: a
  // whole window each time would keep the display server busy, and slow the program watched.
  // The screenshots to look at afterwards need the whole window.
  const bool whole = std::getenv("VM_WATCH_SHOT") != nullptr || std::getenv("VM_WATCH_FRAMES");
  const int part[4] = {whole ? 0 : std::max(0, rx - kShift), whole ? 0 : std::max(0, ry - kShift),
                       whole ? 0 : rw + 2 * kShift, whole ? 0 : rh + 2 * kShift};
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
    if (!Capture(display, window, frame, part[0], part[1], part[2], part[3])) continue;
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
  if (frames.empty()) {
    std::fprintf(stderr, "bench_startup_watch: %s\n", mapped < 0 ? "no window" : "no text");
    return 1;
  }
  const TFrame& last = frames.back();
  const bool fits = rx + rw <= last.Width && ry + rh <= last.Height;
  if (const char* shot = std::getenv("VM_WATCH_SHOT")) {
    if (std::FILE* out = std::fopen(shot, "w")) {
      std::fprintf(out, "P1\n%d %d\n", last.Width, last.Height);
      for (int y = 0; y < last.Height; ++y)
        for (int x = 0; x < last.Width; ++x) {
          const bool edge = ((x == rx || x == rx + rw - 1) && y >= ry && y < ry + rh) ||
                            ((y == ry || y == ry + rh - 1) && x >= rx && x < rx + rw);
          std::fputs(
              edge || last.Dark[static_cast<std::size_t>(y) * last.Width + x] ? "1\n" : "0\n", out);
        }
      std::fclose(out);
    }
  }
  // VM_WATCH_FRAMES=FOLDER: every screenshot kept, as FOLDER/NNN-MS.pbm, to see what changed when.
  if (const char* folder = std::getenv("VM_WATCH_FRAMES")) {
    for (std::size_t n = 0; n < frames.size(); ++n) {
      const TFrame& frame = frames[n];
      char name[64];
      std::snprintf(name, sizeof name, "/%03zu-%05.0f.pbm", n, frame.Ms);
      if (std::FILE* out = std::fopen((std::string(folder) + name).c_str(), "wb")) {
        std::fprintf(out, "P4\n%d %d\n", frame.Width, frame.Height);
        for (int y = 0; y < frame.Height; ++y)
          for (int x = 0; x < frame.Width; x += 8) {
            unsigned char bits = 0;
            for (int b = 0; b < 8 && x + b < frame.Width; ++b)
              if (frame.Dark[static_cast<std::size_t>(y) * frame.Width + x + b]) bits |= 0x80 >> b;
            std::fputc(bits, out);
          }
        std::fclose(out);
      }
    }
  }
  // The first verse's ink: the rectangle's dark pixels at the end.
  std::vector<std::size_t> ink;
  if (fits)
    for (int y = ry; y < ry + rh; ++y)
      for (int x = rx; x < rx + rw; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * last.Width + x;
        if (last.Dark[i]) ink.push_back(i);
      }
  if (ink.empty()) {
    std::fprintf(stderr, "bench_startup_watch: no text at %d,%d,%d,%d of the %dx%d window\n", rx,
                 ry, rw, rh, last.Width, last.Height);
    std::printf("mapped %.1f text -1\n", mapped);
    return 1;
  }
  // The lines may still move by a few pixels after they are painted (a page's layout settling,
  // a pane's neighbours being sized): text painted a little off its last place counts.
  auto painted = [&](const TFrame& frame, int dx, int dy) {
    std::size_t shown = 0, dark = 0;
    for (int y = ry; y < ry + rh; ++y)
      for (int x = rx; x < rx + rw; ++x) {
        const int fx = x + dx, fy = y + dy;
        const bool on = fx >= 0 && fy >= 0 && fx < frame.Width && fy < frame.Height &&
                        frame.Dark[static_cast<std::size_t>(fy) * frame.Width + fx];
        if (!on) continue;
        ++dark;
        shown += last.Dark[static_cast<std::size_t>(y) * last.Width + x];
      }
    return shown * 2 >= ink.size() && (dark - shown) * 2 <= ink.size();
  };
  double text = -1;
  for (const TFrame& frame : frames) {
    if (frame.Width != last.Width || frame.Height != last.Height) continue;
    for (int dy = -kShift; dy <= kShift && text < 0; ++dy)
      for (int dx = -kShift; dx <= kShift && text < 0; ++dx)
        if (painted(frame, dx, dy)) text = frame.Ms;
    if (text >= 0) break;
  }
  std::printf("mapped %.1f text %.1f\n", mapped, text);
  return text < 0 ? 1 : 0;
}
