/*
 * A shake is a flag and a countdown: Shake sets both, and Update runs them down while it draws a
 * fresh random pose around the one Awake captured. Awake has to come first, since the shaken poses
 * and the restored one are built from that capture.
 */
#include "player/camera_shake.h"

#include "platform/core/desktop_settings.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/ui/camera.h"

void CameraShake::Awake() {
    // An instance that fails the claim stops here, neither registered as the run's shake nor
    // holding a captured pose.
    if (!ClaimInstance(this)) return;
    RunNeighbour<RunCameraShake>::Register(*this);
    if (!mainCamera)
        if (auto* cam = GetComponentInChildren<eng::Camera>(true)) mainCamera = &cam->gameObject();
    if (eng::Object* cam = mainCamera.get()) {
        initialCameraPosition = cam->transform().localPosition();
        initialCameraRotation = cam->transform().localRotation();
    }
}

void CameraShake::Shake() {
    // Screen shake off on the settings screen: the camera stays still.
    if (!eng::DesktopSettings::Current().screenShake) return;
    isShaking = true;
    shakeTimer = shakeDuration;
}

void CameraShake::Update() {
    if (!isShaking) return;
    eng::Object* cam = mainCamera.get();
    if (!cam) {
        isShaking = false;
        return;
    }
    eng::Transform& t = cam->transform();
    // The timer is tested before it is reduced, so the frame that brings it to zero or below still
    // shows a shaken pose and the next one restores the rest pose.
    if (shakeTimer > 0.0f) {
        const eng::Vector3 p = eng::Random::insideUnitSphere();
        const eng::Vector3 q = eng::Random::insideUnitSphere();
        const eng::Vector3 position =
            initialCameraPosition + eng::Vector3::Scale(p * shakeAmount, positionIntensity);
        // The offset is applied in the parent's frame: it multiplies from the left.
        const eng::Quaternion offset = eng::Quaternion::Euler(eng::Vector3::Scale(q * shakeAmount, rotationIntensity));
        t.SetLocalPosition(position);
        t.SetLocalRotation(offset * initialCameraRotation);
        shakeTimer -= eng::Time::deltaTime();
    } else {
        t.SetLocalPosition(initialCameraPosition);
        t.SetLocalRotation(initialCameraRotation);
        isShaking = false;
    }
}
