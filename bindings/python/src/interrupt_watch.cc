#include "interrupt_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <pybind11/pybind11.h>
#include <unistd.h>

#include <csignal>

namespace vornet::python {

namespace py = pybind11;

namespace {

// The previous descriptor when the new one is set; -2 when it cannot be (not
// the main thread), with no Python exception left set.
int SetWakeup(int descriptor) {
  try {
    return py::module_::import("signal")
        .attr("set_wakeup_fd")(descriptor, py::arg("warn_on_full_buffer") = false)
        .cast<int>();
  } catch (const py::error_already_set&) {
    return -2;
  }
}

void CloseBoth(int (&pipe)[2]) {
  for (int& end : pipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

}  // namespace

InterruptWatch::InterruptWatch(Cancellation& cancellation) : cancellation_(cancellation) {
  if (::pipe2(wakeup_, O_NONBLOCK | O_CLOEXEC) != 0) return;
  if (::pipe2(stop_, O_CLOEXEC) != 0) {
    CloseBoth(wakeup_);
    return;
  }
  previous_ = SetWakeup(wakeup_[1]);
  if (previous_ == -2) {
    CloseBoth(wakeup_);
    CloseBoth(stop_);
    return;
  }
  installed_ = true;
  thread_ = std::thread([this] { Watch(); });
}

InterruptWatch::~InterruptWatch() {
  if (!installed_) return;
  const char stop = 0;
  while (::write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  SetWakeup(previous_);
  CloseBoth(wakeup_);
  CloseBoth(stop_);
}

void InterruptWatch::Watch() {
  pollfd ends[2] = {{wakeup_[0], POLLIN, 0}, {stop_[0], POLLIN, 0}};
  for (;;) {
    if (::poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    unsigned char signals[64];
    const ssize_t count = ::read(wakeup_[0], signals, sizeof signals);
    for (ssize_t i = 0; i < count; ++i) {
      if (signals[i] == SIGINT) cancellation_.Cancel();
    }
    if (count > 0 && previous_ >= 0) {
      // The loop that set its own descriptor hears of the signals as well.
      [[maybe_unused]] const ssize_t passed =
          ::write(previous_, signals, static_cast<size_t>(count));
    }
    if ((ends[1].revents & POLLIN) != 0) return;
  }
}

}  // namespace vornet::python
