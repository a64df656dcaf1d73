#pragma once
// The controller of one queued toast: its place in the queue, its slot, its life
// timers and the steps of its death (fade requested, fading, faded, to be removed).
#include "platform/core/weak_ref.h"

class ToastItem;

class Toast {
public:
    eng::WeakRef<ToastItem> toastItem;
    int Position = 1;               // 1-based place in the queue
    float targetYPosition = 0.0f;   // local y of its slot
    float Speed = 0.0f;             // slide speed, canvas units per second
    bool PauseTime = false;         // life stopped while the player drags it
    float totalLifeTime = 0.0f;     // seconds before fading starts
    float currentLifeTime = 0.0f;
    bool startDie = false;
    bool DieAnim = false;
    bool endDie = false;
    bool IsDead = false;

    Toast(eng::WeakRef<ToastItem> item, float speed, float lifeTime)
        : toastItem(item), Speed(speed), totalLifeTime(lifeTime) {}

    // One frame of motion towards the slot and of life, on unscaled time.
    void Run();
};
