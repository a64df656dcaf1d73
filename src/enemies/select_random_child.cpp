/*
 * Draws one child index to keep, then asks the engine to destroy the others' game objects.
 */
#include "enemies/select_random_child.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

void selectRandomChild::Start() {
    const int count = transform().childCount();
    if (count == 0) {
        eng::Log::Warning("No children to select or destroy.");
        return;
    }
    // The upper bound is left out: with 3 children the draw gives 0, 1 or 2, so one child is kept.
    const int keep = eng::Random::Range(0, count);
    // Collected first: removal is deferred, but the list is the transform's own.
    std::vector<eng::Object*> others;
    for (int i = 0; i < count; ++i)
        if (i != keep) others.push_back(&transform().GetChild(i).gameObject());
    for (eng::Object* o : others) engine().Destroy(*o);
}
