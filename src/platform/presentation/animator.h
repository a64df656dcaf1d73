#pragma once
// Animator state: named triggers, bools, floats and layer weights. Headless it only
// holds the state (and a history of triggers, for tests); the window draws it.
#include <map>
#include <string>
#include <vector>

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

    // Every trigger set, in order.
    const std::vector<std::string>& triggerHistory() const { return history_; }
    int TriggerCount(const std::string& name) const;

    void LateUpdate() override;

private:
    std::map<std::string, bool> triggers_;
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<int, float> layerWeights_;
    std::vector<std::string> history_;
};

}  // namespace eng
