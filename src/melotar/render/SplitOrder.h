#pragma once
// The files of `render --split` appear in song order, whatever number of
// them render at once: a complete file waits for its turn, and once a file
// has failed, none after it appears. So a failure leaves what one file at a
// time would: every file before it, whole, and none after it.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace melotar {

// A file not put in place because one before it failed.
struct SplitCancelled : std::runtime_error {
  SplitCancelled() : std::runtime_error("cancelled: a song before it failed") {}
};

class SplitOrder {
 public:
  explicit SplitOrder(std::size_t files) : state_(files, State::Pending) {}

  // Returns once every file before `file` is in place; throws SplitCancelled
  // when one of them failed.
  void awaitTurn(std::size_t file);
  void placed(std::size_t file) { resolve(file, State::Placed); }
  void failed(std::size_t file) { resolve(file, State::Failed); }

 private:
  enum class State { Pending, Placed, Failed };
  void resolve(std::size_t file, State state);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<State> state_;
  std::size_t firstFailed_ = static_cast<std::size_t>(-1);
};

}  // namespace melotar
