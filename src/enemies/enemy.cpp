#include "enemies/enemy.h"

#include <cmath>
#include <numbers>

#include "enemies/combat_helpers.h"
#include "enemies/object_pool.h"
#include "platform/core/log.h"
#include "platform/core/quaternion.h"
#include "platform/core/random.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/presentation/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "run/game_event_log.h"
#include "run/game_layers.h"
#include "run/state_manager.h"

namespace {

constexpr float kDetourStopDistance = 0.4f;
constexpr float kTurnRate = 5.0f;  // share of the remaining turn per second
// A walker that covers less than this share of its step for kHeldSteps steps in a
// row is held back (by a wall it is pressed against).
constexpr float kHeldShare = 0.2f;
constexpr int kHeldSteps = 5;
// |dot| of two rotations less than about 0.03 degrees apart, and that angle in radians.
constexpr float kFacingDot = 0.99999996f;
constexpr float kFacingAngle = 5e-4f;
// An obstacle ray that meets nothing also asks whether the ball this much wider than
// its reach is clear of obstacles; while the enemy stays inside it, for at most this
// many steps, no ray is cast.
constexpr float kClearMargin = 1.5f;
constexpr int kClearSteps = 8;
// Past the nearest obstacle's distance, so the second ray surely reaches it.
constexpr float kObstacleSlack = 1e-3f;

}  // namespace

// [SECTION] Creation and activation

void Enemy::Awake() {
    rb = GetComponent<eng::Rigidbody>();
    if (!playerTransform) playerTransform = combat::Hero();
}

void Enemy::OnEnable() {
    if (!firstActivationDone_) {
        firstActivationDone_ = true;
        FirstActivation();
    }
    // Each time it comes out of the pool it is a new life, somewhere else.
    life_ = Life::Alive;
    clearSteps_ = 0;
    clearWait_ = 0;
}

void Enemy::FirstActivation() {
    startMovementVars = movementVars;
    if (eng::Image* bar = healthBar.get()) {
        canvas = bar->GetComponentInParent<eng::Canvas>(true);
        if (eng::Canvas* c = canvas.get()) {
            c->renderMode = eng::Canvas::RenderMode::WorldSpace;
            c->gameObject().SetActive(false);
        }
    }
    startHealth = health;
}

// [SECTION] Walking (physics step)

void Enemy::FixedUpdate() {
    eng::Animator* model = modelAnimator.get();
    if (!followPlayer) {
        if (model) model->SetBool("Run", false);
        return;
    }
    if (model) model->SetBool("Run", true);
    if (!HasPlayer()) playerTransform = combat::Hero();
    if (!HasPlayer()) return;
    MoveTowardsPlayer();
    FacePlayer();
    if (!findingNewPath) CheckObstacle();
}

eng::Vector3 Enemy::PlayerPosition() const {
    const eng::Object* p = playerTransform.get();
    return p ? p->transform().position() : transform().position();
}

void Enemy::MoveTowardsPlayer() {
    const float stop = findingNewPath ? kDetourStopDistance : movementVars.stopDistance;
    const eng::Vector3 position = transform().position();
    if (eng::Vector3::Distance(position, movePosition) > stop) {
        // The rays are thin but the body is not: a leg's end next to a wall can lie
        // closer to it than the body can go. Held there, the leg is over where it stands.
        if (findingNewPath && HeldBack(position)) {
            // The leg's ray was free but the body is not: the next leg on this side
            // turns farther than this one, else the same leg is taken again for ever.
            heldAngle_ = std::fabs(detourAngle_);
            CheckObstacle();
            heldAngle_ = 0.0f;
            return;
        }
        const eng::Vector3 direction = (movePosition - position).Normalized();
        const float step = movementVars.speed * eng::Time::fixedDeltaTime();
        const eng::Vector3 target = position + direction * step;
        if (eng::Rigidbody* body = rb.get())
            body->MovePosition(target);
        else
            transform().SetPosition(target);
        lastStepFrom_ = position;
        lastStepLength_ = step;
    } else {
        lastStepLength_ = 0.0f;
        CheckObstacle();
    }
}

bool Enemy::HeldBack(eng::Vector3 position) {
    if (lastStepLength_ <= 0.0f || eng::Vector3::Distance(position, lastStepFrom_) >= kHeldShare * lastStepLength_) {
        heldSteps_ = 0;
        return false;
    }
    if (++heldSteps_ < kHeldSteps) return false;
    heldSteps_ = 0;
    lastStepLength_ = 0.0f;
    return true;
}

void Enemy::FacePlayer() {
    eng::Vector3 direction = movePosition - transform().position();
    direction.y = 0.0f;
    // Straight above or below its target there is no way to face; keep the heading.
    if (direction.SqrMagnitude() < 1e-10f) return;
    const eng::Quaternion current = transform().rotation();
    // The heading is kept as an angle about the vertical; it is read back from the pose
    // only when something else turned the enemy (the pool, a script, the physics step's
    // round trip beyond rounding).
    if (std::fabs(eng::Quaternion::Dot(current, heading_)) < kFacingDot) {
        const eng::Vector3 forward = current * eng::Vector3::forward();
        yaw_ = std::atan2(forward.x, forward.z);
        heading_ = current;
    }
    const float turn = std::remainder(std::atan2(direction.x, direction.z) - yaw_, 2.0f * std::numbers::pi_v<float>);
    // Already facing it (a crowd standing round the hero): a pose change would only
    // cost the physics world a resync of this body.
    if (std::fabs(turn) < kFacingAngle) return;
    yaw_ += turn * std::min(1.0f, eng::Time::fixedDeltaTime() * kTurnRate);
    heading_ = eng::Quaternion{0.0f, std::sin(0.5f * yaw_), 0.0f, std::cos(0.5f * yaw_)};
    transform().SetRotation(heading_);
}

void Enemy::CheckObstacle() {
    const eng::Vector3 position = transform().position();
    const eng::Vector3 player = PlayerPosition();
    const eng::Vector3 direction = (player - position).Normalized();
    // The path is blocked when the first thing the ray meets is an obstacle. Obstacles
    // alone are cheap to ask about (the crowd's leaves are not walked), and most rays
    // meet none; only then is everything up to the obstacle asked for.
    eng::RaycastHit hit;
    const float reach = movementVars.obstacleDetectionDistance;
    const eng::LayerMask obstacles = eng::LayerMask::Of(GameLayer::Obstacle);
    bool blocked = false;
    // Inside a ball known to hold no obstacle, a ray of `reach` from here meets none: it
    // is asked again only every few steps (an obstacle may have been put down since).
    if (clearSteps_ > 0 && eng::Vector3::Distance(position, clearFrom_) + reach <= clearRadius_) {
        --clearSteps_;
    } else {
        clearSteps_ = 0;
        blocked = eng::Physics::Raycast(position, direction, hit, reach, obstacles);
        // Near a wall the ball is seldom clear: after a miss it is not asked for a while.
        if (clearWait_ > 0) {
            --clearWait_;
        } else if (!blocked) {
            if (eng::Physics::StaticsClearWithin(position, reach + kClearMargin, obstacles)) {
                clearFrom_ = position;
                clearRadius_ = reach + kClearMargin;
                clearSteps_ = kClearSteps;
            } else {
                clearWait_ = kClearSteps;
            }
        }
    }
    if (blocked) {
        const float obstacle = hit.distance;
        blocked = eng::Physics::Raycast(position, direction, hit, obstacle + kObstacleSlack) && hit.gameObject &&
                  hit.gameObject->layer() == GameLayer::Obstacle;
    }
    if (blocked) {
        if (DebugMode) eng::Log::Info("we hit something!");
        FindNewPath();
        findingNewPath = true;
        return;
    }
    movePosition = player;
    if (DebugMode) eng::Log::Info("back to normal path!");
    findingNewPath = false;
    detourSign_ = 1.0f;
}

void Enemy::FindNewPath() {
    const eng::Vector3 position = transform().position();
    const eng::Vector3 base = (PlayerPosition() - position).Normalized();
    const eng::Vector3 origin = position + eng::Vector3::up() * 0.1f;
    const float length = movementVars.obstacleDetectionDistance;
    auto tryAngle = [&](float degrees) {
        const eng::Vector3 d = eng::Quaternion::AngleAxis(degrees, eng::Vector3::up()) * base;
        if (eng::Physics::Raycast(origin, d, length, obstacleLayer)) return false;
        movePosition = position + d * length;
        detourSign_ = degrees > 0.0f ? 1.0f : -1.0f;
        detourAngle_ = degrees;
        if (DebugMode) eng::Log::Info("going Side Way");
        return true;
    };
    if (!findingNewPath) {
        // A fresh detour: smaller angles first; at equal angle the positive turn first.
        for (int a = 10; a <= 90; a += 10)
            if (tryAngle(static_cast<float>(a)) || tryAngle(-static_cast<float>(a))) return;
    } else {
        // A leg that follows another keeps to the side it took: turning back at every
        // leg end, an enemy facing a wall wider than its rays paces along it for ever.
        for (float sign : {detourSign_, -detourSign_})
            for (int a = 10; a <= 90; a += 10)
                if ((sign != detourSign_ || static_cast<float>(a) > heldAngle_ + 0.5f) &&
                    tryAngle(sign * static_cast<float>(a)))
                    return;
    }
    if (DebugMode) eng::Log::Info("Enemy Debug, not find any");
}

// [SECTION] The health bar faces the viewer

void Enemy::LateUpdate() {
    eng::Canvas* c = canvas.get();
    // A hidden bar is not drawn; turning it would only cost a transform change.
    if (!c || !c->gameObject().activeInHierarchy()) return;
    if (eng::Object* cam = combat::MainCameraObject())
        c->transform().LookAt(cam->transform().position(), eng::Vector3::up());
}

void Enemy::ShowHealthBar() {
    if (eng::Canvas* c = canvas.get(); c && !c->gameObject().activeSelf()) c->gameObject().SetActive(true);
}

// [SECTION] Damage and death

bool Enemy::IsLive() const {
    const eng::Object& o = gameObject();
    return life_ == Life::Alive && o.activeInHierarchy() && !o.isPendingRemoval();
}

void Enemy::TakeDamageFrom(float damageAmount, std::string_view cause) {
    if (!IsLive()) return;
    deathCause_ = cause;
    TakeDamage(damageAmount);
}

void Enemy::DeathFrom(std::string_view cause) {
    if (!IsLive()) return;
    deathCause_ = cause;
    Death();
}

void Enemy::TakeDamage(float damageAmount) {
    // Parked in the pool, leaving the scene, or already dead in this step (a second
    // bullet, a blast): the hit lands on nothing.
    if (!IsLive()) return;
    health -= damageAmount;
    if (eng::Animator* a = hitAnimator.get()) a->SetTrigger("Hit");
    ShowHealthBar();
    // Design data refuses a full health of 0; a template made in code may still have one.
    if (eng::Image* bar = healthBar.get()) bar->SetFillAmount(startHealth > 0.0f ? health / startHealth : 0.0f);
    combat::PlaySound("EnemyHit");
    AdditionalDamageHits();
    if (health <= 0.0f && IsLive()) Death();
}

bool Enemy::BeginDeath() {
    if (!IsLive()) return false;
    life_ = Life::Dying;
    return true;
}

void Enemy::Death() {
    if (!BeginDeath()) return;
    if (DropCoin) DropCoinItem(eng::Vector3::up() * 10.0f, false);
    CountKill();
    combat::SpawnEffect("Hit", transform().position() + eng::Vector3::up(), eng::Quaternion::identity(),
                        gameObject().name());
    combat::PlaySound("EnemyDead");
    DestroyEnemy();
}

void Enemy::DropCoinItem(eng::Vector3 torque, bool torqueAsImpulse) {
    if (!Coin.build) return;
    eng::Object& coin =
        engine().Instantiate(Coin, transform().position() + eng::Vector3::up(), eng::Quaternion::identity());
    if (auto* body = coin.GetComponent<eng::Rigidbody>()) {
        const float u = eng::Random::Range(-0.6f, 0.0f);
        body->AddForce((eng::Vector3::up() + transform().forward() * u) * 5.0f, eng::ForceMode::Impulse);
        body->AddTorque(torque, torqueAsImpulse ? eng::ForceMode::Impulse : eng::ForceMode::Force);
    }
}

void Enemy::CountKill() {
    // Shots still in flight when the hero falls (or the run ends) do not add to the
    // figures the end screen shows.
    if (StateManager* run = StateManager::Instance(); run && !run->HeroIsDown()) run->TotalKills += 1;
    GameEventLog::Emit("enemy_killed", {{"kind", kind}, {"by", deathCause_}});
}

void Enemy::DestroyEnemy() {
    if (life_ == Life::Gone) return;
    life_ = Life::Gone;
    health = startHealth;
    movementVars = startMovementVars;
    if (eng::Image* bar = healthBar.get()) bar->SetFillAmount(1.0f);
    if (eng::Canvas* c = canvas.get()) c->gameObject().SetActive(false);
    deathCause_ = "bullet";
    Additionaldeath();
    ObjectPool* pool = ObjectPool::Instance();
    if (pool && pool->CanGetPooled(gameObject().name()))
        pool->Pool(gameObject());
    else
        engine().Destroy(gameObject());
}
