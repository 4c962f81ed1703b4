#pragma once
// The undo history of one document: its steps, oldest first, and where the
// document stands among them. It knows nothing of the document; a step is
// any value that can say how much memory it holds (MemoryBytes()), and the
// caller applies what Undo and Redo hand back.
#include <cstddef>
#include <deque>
#include <utility>

namespace undo {

struct Limits {
  std::size_t steps = 100;
  std::size_t bytes = std::size_t{64} << 20;
};

template <class Step>
class History {
 public:
  explicit History(Limits limits = {}) : limits_(limits) {}

  // A new step after the current position: the steps that could have been
  // redone are dropped, then the oldest ones until the limits hold again.
  // A step that alone is over the memory limit empties the history: the
  // steps before it could not be undone without undoing it first.
  void Add(Step step) {
    while (steps_.size() > position_) DropNewest();
    bytes_ += step.MemoryBytes();
    steps_.push_back(std::move(step));
    ++position_;
    while (!steps_.empty() && (steps_.size() > limits_.steps || bytes_ > limits_.bytes)) DropOldest();
  }

  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < steps_.size(); }
  // The step to take back; the position moves before it. Only when CanUndo.
  const Step& Undo() { return steps_[--position_]; }
  // The step to do again; the position moves after it. Only when CanRedo.
  const Step& Redo() { return steps_[position_++]; }

  void Clear() {
    steps_.clear();
    position_ = 0;
    bytes_ = 0;
  }

  std::size_t Count() const { return steps_.size(); }
  // How many steps can be undone.
  std::size_t Position() const { return position_; }
  std::size_t MemoryBytes() const { return bytes_; }

 private:
  void DropNewest() {
    bytes_ -= steps_.back().MemoryBytes();
    steps_.pop_back();
  }
  void DropOldest() {
    bytes_ -= steps_.front().MemoryBytes();
    steps_.pop_front();
    --position_;
  }

  Limits limits_;
  std::deque<Step> steps_;
  std::size_t position_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace undo
