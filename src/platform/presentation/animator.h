#pragma once
// Animator state: named triggers, bools, floats and layer weights. Headless it only
// holds the state (with a count per trigger and the most recent triggers, for tests
// and the level log); the window draws it.
#include <deque>
#include <map>
#include <string>

#include "platform/core/behaviour.h"

namespace eng {

class Animator : public Behaviour {
public:
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // True while a trigger is set and not yet consumed (a frame consumes it).
    bool IsTriggerSet(const std::string& name) const;
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int v) { ints_[name] = v; }
    int GetInteger(const std::string& name) const;
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    float speed = 1.0f;

    // How many triggers the history keeps: a pooled enemy lives for a whole run.
    static constexpr size_t kHistoryLimit = 32;
    // The most recent triggers set (at most kHistoryLimit), oldest first.
    const std::deque<std::string>& triggerHistory() const { return history_; }
    // How many times `name` was set since the animator was made (not bounded).
    int TriggerCount(const std::string& name) const;

    void LateUpdate() override;

private:
    std::map<std::string, bool> triggers_;
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<int, float> layerWeights_;
    std::deque<std::string> history_;
    std::map<std::string, int> counts_;
};

}  // namespace eng
