/*
 * Sets a time scale of exactly 1 back to 0 while its object is active, leaving other scales such
 * as 0.5 alone, and restores 1 when disabled.
 */
#include "run/insure_time_scale.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

void InsureTimeScale::Update() { Insure(); }

void InsureTimeScale::LateUpdate() { Insure(); }

void InsureTimeScale::Insure() {
    if (!gameObject().activeInHierarchy() || engine().time().timeScale != 1.0f) return;
    engine().SetTimeScale(0.0f);
    eng::Log::Info("Set Time Scale 0 ");
}

void InsureTimeScale::OnDisable() { engine().SetTimeScale(1.0f); }
