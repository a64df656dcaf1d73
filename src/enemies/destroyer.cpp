#include "enemies/destroyer.h"

#include "enemies/object_pool.h"

void Destroyer::OnEnable() {
    // A return still pending from an earlier outing would cut this one short.
    CancelInvoke("Destroy");
    Invoke("Destroy", time, [this] { Destroy(); });
}

void Destroyer::Destroy() {
    if (ObjectPool* pool = ObjectPool::Instance()) pool->Pool(gameObject());
}
