// [SECTION] Contacts: touching pairs compared step to step, their calls delivered
#include "platform/physics/physics_world_parts.h"

#include <algorithm>
#include <vector>

#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"

namespace eng {

using detail::ColliderProxy;
using detail::FromBt;
using detail::ProxyKind;
using detail::ProxyOf;
using detail::ToBt;
using detail::ContactEvent;
using detail::GuardedCall;
using detail::Phase;
using detail::TouchingPair;

namespace {

// Contact points closer than this count as touching (Bullet keeps points a little
// apart too), as do points the solver pushed on; trigger overlaps need real penetration.
constexpr float kTouchDistance = 0.01f;
constexpr float kTriggerDistance = 0.0f;

}  // namespace

void PhysicsWorld::GatherContacts() {
    Impl& im = *impl_;
    PurgeRemovedPairs();
    im.scratch.clear();
    int n = im.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = im.dispatcher.getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        if (count == 0) continue;
        ColliderProxy* pa = ProxyOf(m->getBody0());
        ColliderProxy* pb = ProxyOf(m->getBody1());
        // A parked side's manifold keeps the points it had when it left.
        if (!pa || !pb || pa->parked || pb->parked) continue;
        bool trigger = pa->trigger || pb->trigger;
        float limit = trigger ? kTriggerDistance : kTouchDistance;
        int best = -1;
        int touching = 0;
        float bestDistance = limit;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            float d = pt.getDistance();
            // A point still a little apart that the solver pushed on this step is a touch
            // too: Bullet stops an approaching body at the surface one step early.
            if (d > limit && !(pt.getAppliedImpulse() > 0.0f)) continue;
            ++touching;
            if (best < 0 || d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        if (best < 0) continue;
        const btManifoldPoint& cp = m->getContactPoint(best);
        TouchingPair tp;
        tp.trigger = trigger;
        tp.contacts = touching;
        // normalWorldOnB points from body1 towards body0.
        Vector3 normal = FromBt(cp.m_normalWorldOnB);
        tp.point = FromBt(cp.getPositionWorldOnB());
        if (pa->serial < pb->serial) {
            tp.a = pa;
            tp.b = pb;
            tp.normal = normal;
        } else {
            tp.a = pb;
            tp.b = pa;
            tp.normal = -normal;
        }
        tp.sa = tp.a->serial;
        tp.sb = tp.b->serial;
        tp.ea = tp.a->epoch;
        tp.eb = tp.b->epoch;
        im.scratch.push_back(tp);
    }
    std::sort(im.scratch.begin(), im.scratch.end());

    auto velocityOf = [](const ColliderProxy* p) {
        if (!p->body || !p->body->primary_) return Vector3{};
        return p->body->primary_->preStepVelocity;
    };
    auto push = [&](Phase ph, const TouchingPair& tp) {
        ContactEvent e{ph,       tp.trigger, tp.a->collider,   tp.b->collider,   tp.a->body, tp.b->body,
                       tp.point, tp.normal,  velocityOf(tp.a), velocityOf(tp.b), tp.contacts};
        if (ph == Phase::Exit) {
            e.point = {};
            e.normal = {};
            e.contacts = 0;
        }
        im.events.push_back(e);
    };
    im.events.clear();
    size_t i = 0, j = 0;
    auto& prev = im.pairs;
    auto& now = im.scratch;
    // A pair one of whose colliders left the world (parked, even if back by now)
    // ended without an Exit; if it touches again it enters anew.
    auto left = [](const TouchingPair& tp) {
        return tp.a->parked || tp.b->parked || tp.a->epoch != tp.ea || tp.b->epoch != tp.eb;
    };
    while (i < prev.size() || j < now.size()) {
        if (j == now.size() || (i < prev.size() && prev[i] < now[j])) {
            if (!left(prev[i])) push(Phase::Exit, prev[i]);
            ++i;
        } else if (i == prev.size() || now[j] < prev[i]) {
            // The same two colliders changing kind: the old kind's Exit comes first.
            if (i < prev.size() && prev[i].sa == now[j].sa && prev[i].sb == now[j].sb) {
                if (!left(prev[i])) push(Phase::Exit, prev[i]);
                ++i;
            }
            push(Phase::Enter, now[j++]);
        } else {
            push(left(prev[i]) ? Phase::Enter : Phase::Stay, now[j]);
            ++i;
            ++j;
        }
    }
    std::swap(im.pairs, im.scratch);
}


// Behaviours that hear about a collider's contacts: those on its object, then those
// on its body's object when that is another one (colliders themselves do not).
template <class F>
void PhysicsWorld::ForEachReceiver(Collider& c, Rigidbody* rb, F&& f) {
    auto visit = [&](Object& o) {
        // Index loop: a callback may add components.
        for (size_t k = 0; k < o.components().size(); ++k) {
            Component* comp = o.components()[k].get();
            if (comp->isPendingRemoval() || !comp->isActiveAndEnabled()) continue;
            Behaviour* b = comp->asBehaviour();
            if (b && b->hearsContacts_) f(*b);
        }
    };
    Object& own = c.gameObject();
    visit(own);
    if (rb && &rb->gameObject() != &own) visit(rb->gameObject());
}

void PhysicsWorld::DeliverContacts() {
    // Callbacks may add or remove colliders: deliver from a copy.
    std::vector<ContactEvent> events;
    events.swap(impl_->events);
    static constexpr const char* kCollisionNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    static constexpr const char* kTriggerNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    for (const ContactEvent& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? *e.a : *e.b;
            Collider& other = side == 0 ? *e.b : *e.a;
            Rigidbody* selfBody = side == 0 ? e.bodyA : e.bodyB;
            Rigidbody* otherBody = side == 0 ? e.bodyB : e.bodyA;
            // A collider that left the world during delivery hears no more.
            if (!self.isInWorld() || !other.isInWorld()) break;
            int ph = static_cast<int>(e.phase);
            if (e.trigger) {
                ForEachReceiver(self, selfBody, [&](Behaviour& b) {
                    if (!self.isInWorld() || !other.isInWorld()) return;
                    GuardedCall(b, kTriggerNames[ph], [&] {
                        if (e.phase == Phase::Enter)
                            b.OnTriggerEnter(other);
                        else if (e.phase == Phase::Stay)
                            b.OnTriggerStay(other);
                        else
                            b.OnTriggerExit(other);
                    });
                });
            } else {
                Collision col;
                bool built = false;
                ForEachReceiver(self, selfBody, [&](Behaviour& b) {
                    if (!self.isInWorld() || !other.isInWorld()) return;
                    if (!built) {
                        built = true;
                        col.collider = &other;
                        col.rigidbody = otherBody;
                        col.gameObject = &other.gameObject();
                        col.point = e.point;
                        col.normal = side == 0 ? e.normal : -e.normal;
                        col.relativeVelocity = side == 0 ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
                        col.contactCount = e.contacts;
                    }
                    GuardedCall(b, kCollisionNames[ph], [&] {
                        if (e.phase == Phase::Enter)
                            b.OnCollisionEnter(col);
                        else if (e.phase == Phase::Stay)
                            b.OnCollisionStay(col);
                        else
                            b.OnCollisionExit(col);
                    });
                });
            }
        }
    }
    events.clear();
    if (impl_->events.empty()) impl_->events.swap(events);  // keep the capacity
}

}  // namespace eng
