/*
 * Drives a live object pool through simulated frames and checks what it hands out, takes back and
 * creates. The fixture registers two ids before any time passes; a test then either lets the start
 * delay run so the advance clones exist, or requests objects early, and compares the returned
 * references with the entries in Pooled(). That list is the shared state behind nearly every
 * check: an entry's position in it gives the clone its name suffix and decides which free entry
 * goes out first. Later tests re-enter the pool from a clone's own callbacks, and the last one
 * loads real scenes to see where a pool exists.
 */
#include "enemies/object_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_app.h"
#include "levels/scene_index.h"
#include "support/engine_fixture.h"

using eng::Object;
using eng::Quaternion;
using eng::Vector3;

namespace {

// Records the pose its object has each time it becomes active.
struct PoseProbe : eng::Behaviour {
    // One position per activation, oldest first. An advance clone already has an entry from its
    // creation, so tests of a request look at back().
    std::vector<Vector3> enabledAt;
    void OnEnable() override { enabledAt.push_back(transform().position()); }
};

// The clone's name comes from templateName and requests go by id, so the two can differ. The
// builder puts the root at (7, 8, 9), a pose no test requests, so a clone activated before it was
// placed would give itself away. With advance at 0 nothing is made ahead and the first request
// creates the clone.
PoolObject Registration(std::string id, std::string templateName, int advance = 0) {
    PoolObject reg;
    reg.ObjectId = std::move(id);
    reg.Template = eng::Template{std::move(templateName), [](Object& root) {
                                     root.AddComponent<PoseProbe>();
                                     root.transform().SetPosition({7, 8, 9});
                                 }};
    reg.initialGeneration = advance;
    return reg;
}

class ObjectPoolTest : public testing_support::EngineTest {
protected:
    // Three advance clones in total: Hit takes indexes 0 and 1, Bat takes 2. The index and size
    // checks below count from these numbers.
    ObjectPoolTest() {
        Object& o = E().CreateObject("Pool");
        pool = &o.AddComponent<ObjectPool>();
        pool->PoolObjectsReg.push_back(Registration("Hit", "HitFx", 2));
        pool->PoolObjectsReg.push_back(Registration("Bat", "BatEnemy", 1));
    }
    // The default position and the quarter turn both differ from the template's pose, so a request
    // that failed to apply either would show.
    Object& Get(const std::string& id, Vector3 at = {1, 2, 3}) {
        return pool->GetPoolObject(id, at, Quaternion::Euler(0, 90, 0));
    }
    // The delay ends between 1.4 and 1.6 seconds, as the first test pins down. Tests that skip
    // this call start with an empty pool.
    void AdvanceClonesMade() { Seconds(1.6); }

    ObjectPool* pool = nullptr;
};

// Parked means both inactive and moved to the parking position; the entry's isAllocated flag is
// checked separately where it matters.
void ExpectParked(const Object& o) {
    EXPECT_FALSE(o.activeSelf()) << o.name();
    EXPECT_EQ(o.transform().position(), PoolObject::kParkingPosition) << o.name();
}

TEST_F(ObjectPoolTest, AdvanceClonesAppearAfterTheDelayParkedAndNamedByIndex) {
    Seconds(1.4);
    EXPECT_TRUE(pool->Pooled().empty());
    Seconds(0.2);
    ASSERT_EQ(pool->Pooled().size(), 3u);
    const char* names[] = {"HitFx_0", "HitFx_1", "BatEnemy_2"};
    const char* ids[] = {"Hit", "Hit", "Bat"};
    for (size_t i = 0; i < 3; ++i) {
        const PoolObject& e = pool->Pooled()[i];
        EXPECT_EQ(e.ObjectId, ids[i]);
        EXPECT_FALSE(e.isAllocated);
        ASSERT_TRUE(e.Object);
        EXPECT_EQ(e.Object->name(), names[i]);
        ExpectParked(*e.Object);
    }
}

TEST_F(ObjectPoolTest, RequestIsPlacedBeforeActivationAndReturnsTheFirstFreeEntry) {
    AdvanceClonesMade();
    Object& first = Get("Hit", {4, 5, 6});
    EXPECT_EQ(&first, pool->Pooled()[0].Object.get());
    EXPECT_TRUE(first.activeSelf());
    EXPECT_TRUE(pool->Pooled()[0].isAllocated);
    // The probe reads the position inside OnEnable, so this fails if the pool activates the clone
    // first and moves it afterwards.
    EXPECT_EQ(first.GetComponent<PoseProbe>()->enabledAt.back(), Vector3(4, 5, 6));
    EXPECT_TRUE(Quaternion::Angle(first.transform().rotation(), Quaternion::Euler(0, 90, 0)) < 0.01f);

    Object& second = Get("Hit");
    EXPECT_EQ(&second, pool->Pooled()[1].Object.get());
    EXPECT_EQ(pool->Pooled().size(), 3u);
}

// Bat's clone is free the whole time but is not lent to a Hit request. The new suffix is the
// list's size before growth, 3, counted over both ids and not per id.
TEST_F(ObjectPoolTest, AllEntriesHeldGrowsByExactlyOneCloneWithTheNextIndex) {
    AdvanceClonesMade();
    Get("Hit");
    Get("Hit");
    Object& grown = Get("Hit", {-1, 0, 1});
    ASSERT_EQ(pool->Pooled().size(), 4u);
    EXPECT_EQ(grown.name(), "HitFx_3");
    EXPECT_EQ(&grown, pool->Pooled()[3].Object.get());
    EXPECT_TRUE(grown.activeSelf());
    EXPECT_EQ(grown.transform().position(), Vector3(-1, 0, 1));
    // The clone's activation saw the requested pose, not its template's.
    EXPECT_EQ(grown.GetComponent<PoseProbe>()->enabledAt.back(), Vector3(-1, 0, 1));
}

TEST_F(ObjectPoolTest, ReturnedObjectIsReusedAndTheEarliestFreeEntryWins) {
    AdvanceClonesMade();
    Object& a = Get("Hit");
    Object& b = Get("Hit");
    pool->Pool(b);
    ExpectParked(b);
    EXPECT_FALSE(pool->Pooled()[1].isAllocated);
    // Entry 0 is still held by a, so the search has to pass over it and reach b.
    EXPECT_EQ(&Get("Hit"), &b);

    // Two free entries: the one created first is handed out.
    pool->Pool(b);
    // b goes back before a, yet a is handed out first: creation order decides, not the order of
    // return.
    pool->Pool(a);
    EXPECT_EQ(&Get("Hit"), &a);
    EXPECT_EQ(&Get("Hit"), &b);
    EXPECT_EQ(pool->Pooled().size(), 3u);
}

TEST_F(ObjectPoolTest, ReturnByNameParksTheEntryWhoseCloneHasThatName) {
    AdvanceClonesMade();
    Get("Hit");
    Object& bat = Get("Bat");
    EXPECT_TRUE(pool->CanGetPooled("BatEnemy_2"));
    pool->Pool(std::string("BatEnemy_2"));
    ExpectParked(bat);
    EXPECT_FALSE(pool->Pooled()[2].isAllocated);
    EXPECT_TRUE(pool->Pooled()[0].isAllocated);

    // The current name counts, not the name given at creation.
    bat.SetName("Renamed");
    EXPECT_FALSE(pool->CanGetPooled("BatEnemy_2"));
    EXPECT_TRUE(pool->CanGetPooled("Renamed"));

    // With two clones of one name, the first in creation order is parked.
    Object& bat2 = Get("Bat");
    Object& hit0 = *pool->Pooled()[0].Object;
    hit0.SetName(bat2.name());
    pool->Pool(bat2.name());
    ExpectParked(hit0);
    EXPECT_TRUE(bat2.activeSelf());
}

TEST_F(ObjectPoolTest, ForeignObjectsAndNamesAreIgnored) {
    AdvanceClonesMade();
    Object& held = Get("Hit");
    // The name extends that of the held clone by one letter, so a lookup matching on prefixes
    // would wrongly accept it.
    Object& foreign = E().CreateObject("HitFx_0x");
    foreign.transform().SetPosition({3, 3, 3});
    EXPECT_FALSE(pool->CanGetPooled(foreign));
    EXPECT_FALSE(pool->CanGetPooled("HitFx_0x"));
    EXPECT_TRUE(pool->CanGetPooled(held));
    pool->Pool(foreign);
    pool->Pool(std::string("nothing"));
    EXPECT_TRUE(foreign.activeSelf());
    EXPECT_EQ(foreign.transform().position(), Vector3(3, 3, 3));
    EXPECT_TRUE(held.activeSelf());
    EXPECT_TRUE(pool->Pooled()[0].isAllocated);
}

TEST_F(ObjectPoolTest, ReturningAParkedEntryOnlyParksItAgain) {
    AdvanceClonesMade();
    Object& o = *pool->Pooled()[0].Object;
    // Moved while parked, so the position check proves that the second return really puts it back.
    o.transform().SetPosition({5, 5, 5});
    pool->Pool(o);
    ExpectParked(o);
    EXPECT_EQ(o.GetComponent<PoseProbe>()->enabledAt.size(), 1u);  // only its creation
    EXPECT_EQ(&Get("Hit"), &o);
}

// Early requests do not count towards the advance clones. Two Bats take indexes 0 and 1, then the
// full three follow as HitFx_2, HitFx_3 and BatEnemy_4. With 0 and 1 still held, the next Bat
// request gets entry 4.
TEST_F(ObjectPoolTest, RequestsBeforeTheAdvanceClonesCreateOneClonePerRequest) {
    Object& a = Get("Bat");
    Object& b = Get("Bat");
    EXPECT_EQ(a.name(), "BatEnemy_0");
    EXPECT_EQ(b.name(), "BatEnemy_1");
    EXPECT_TRUE(a.activeSelf() && b.activeSelf());
    AdvanceClonesMade();
    // The advance clones follow the early ones, parked.
    ASSERT_EQ(pool->Pooled().size(), 5u);
    EXPECT_EQ(pool->Pooled()[2].Object->name(), "HitFx_2");
    EXPECT_EQ(pool->Pooled()[4].Object->name(), "BatEnemy_4");
    EXPECT_TRUE(a.activeSelf());
    EXPECT_EQ(&Get("Bat"), pool->Pooled()[4].Object.get());
}

TEST_F(ObjectPoolTest, UnregisteredIdThrowsAndCreatesNothing) {
    AdvanceClonesMade();
    // Counted after the advance clones exist, so any difference can only come from the failed
    // requests.
    const size_t objects = E().objectCount();
    EXPECT_THROW(Get("Ghost"), UnknownPoolIdError);
    EXPECT_THROW(Get("hit"), UnknownPoolIdError);  // ids compare exactly
    EXPECT_EQ(pool->Pooled().size(), 3u);
    EXPECT_EQ(E().objectCount(), objects);
}

TEST_F(ObjectPoolTest, UnregisteredIdInACallbackAbandonsOnlyThatStep) {
    // The exception leaves Start before its increment, so two frames give 0 + 1 + 1 = 2; a Start
    // that ran to its end would give 3. Two frames are also too short for the advance clones,
    // which is why the pool is still empty afterwards.
    struct Spawner : eng::Behaviour {
        int reached = 0;
        void Start() override {
            ObjectPool::Instance()->GetPoolObject("Ghost", {}, Quaternion::identity());
            ++reached;
        }
        void Update() override { ++reached; }
    };
    Spawner& s = E().CreateObject("Spawner").AddComponent<Spawner>();
    Frames(2);
    EXPECT_EQ(s.reached, 2);  // Start abandoned, both Updates ran
    EXPECT_TRUE(log.Contains("Ghost"));
    EXPECT_TRUE(pool->Pooled().empty());
}

TEST_F(ObjectPoolTest, ACloneRemovedByItsHolderIsNeverHandedOutAgain) {
    AdvanceClonesMade();
    Object& doomed = Get("Hit");
    pool->Pool(doomed);
    E().Destroy(doomed);
    // Still pending removal this frame: not handed out.
    Object& other = Get("Hit");
    EXPECT_NE(&other, &doomed);
    Frame();
    // The entry stays in the list with an empty reference, so later indexes do not shift. The
    // request below has to skip it.
    EXPECT_FALSE(pool->Pooled()[0].Object);
    pool->Pool(other);
    EXPECT_EQ(&Get("Hit"), &other);
}

// An object that asks the pool for another one while it is being parked (a bullet
// leaving its hit effect), so the pool grows in the middle of the return.
TEST_F(ObjectPoolTest, ARequestMadeWhileAnObjectIsParkedLeavesThatReturnWhole) {
    // OnDisable runs inside the pool's own return call. The spark's entry is appended before that
    // call finishes, so a reference into the list taken before the deactivation may no longer be
    // valid after it.
    struct LeavesASpark : eng::Behaviour {
        bool armed = false;
        void OnDisable() override {
            if (armed) ObjectPool::Instance()->GetPoolObject("Spark", transform().position(), Quaternion::identity());
        }
    };
    PoolObject bullet;
    bullet.ObjectId = "Bullet";
    bullet.Template = eng::Template{"Bullet", [](Object& root) { root.AddComponent<LeavesASpark>(); }};
    pool->PoolObjectsReg.push_back(bullet);
    pool->PoolObjectsReg.push_back(Registration("Spark", "Spark"));

    Object& b = Get("Bullet");  // the pool's first entry: the next one makes it grow its storage
    b.GetComponent<LeavesASpark>()->armed = true;
    pool->Pool(b);
    ASSERT_EQ(pool->Pooled().size(), 2u);
    ExpectParked(b);
    EXPECT_FALSE(pool->Pooled()[0].isAllocated);
    EXPECT_TRUE(pool->Pooled()[1].isAllocated);
    EXPECT_EQ(pool->Pooled()[1].Object->name(), "Spark_1");

    // Disarmed so that a later deactivation asks for no further spark.
    b.GetComponent<LeavesASpark>()->armed = false;
    EXPECT_EQ(&Get("Bullet"), &b);  // the returned bullet is free again
    EXPECT_EQ(pool->Pooled().size(), 2u);
}

// A clone whose creation asks the pool for another object: that one is appended
// first, and each clone is still named after its own index.
TEST_F(ObjectPoolTest, AClonesCreationMayAskThePoolAndNamesFollowTheIndexes) {
    // Awake runs while the chest is still being created, before the chest has an entry. The spark
    // therefore takes index 0 and the chest index 1, so an index read before creation would name
    // the chest wrongly.
    struct AsksWhenMade : eng::Behaviour {
        void Awake() override { ObjectPool::Instance()->GetPoolObject("Spark", {}, Quaternion::identity()); }
    };
    PoolObject chest;
    chest.ObjectId = "Chest";
    chest.Template = eng::Template{"Chest", [](Object& root) { root.AddComponent<AsksWhenMade>(); }};
    pool->PoolObjectsReg.push_back(chest);
    pool->PoolObjectsReg.push_back(Registration("Spark", "Spark"));

    Object& c = Get("Chest");
    ASSERT_EQ(pool->Pooled().size(), 2u);
    EXPECT_EQ(pool->Pooled()[0].Object->name(), "Spark_0");
    EXPECT_EQ(pool->Pooled()[1].Object.get(), &c);
    EXPECT_EQ(c.name(), "Chest_1");
    EXPECT_TRUE(c.activeSelf());
    pool->Pool(std::string("Chest_1"));
    ExpectParked(c);
    EXPECT_TRUE(pool->Pooled()[0].isAllocated);
}

// Hands back the entry in `toReturn` when it is made (a squad leader releasing a member).
eng::WeakRef<Object> toReturn;
// The reference is cleared after one use, so clones made later in the same test hand nothing back.
struct ReturnsAnother : eng::Behaviour {
    void Awake() override {
        if (Object* o = toReturn.get()) ObjectPool::Instance()->Pool(*o);
        toReturn = nullptr;
    }
};

// A clone whose creation hands another entry of its own id back: the returned
// entry is free again and the new clone is held, so neither is handed out twice
// nor lost.
TEST_F(ObjectPoolTest, AnEntryParkedByANewClonesCreationIsNeitherLostNorHandedOutTwice) {
    PoolObject squad;
    squad.ObjectId = "Squad";
    squad.Template = eng::Template{"Squad", [](Object& root) { root.AddComponent<ReturnsAnother>(); }};
    pool->PoolObjectsReg.push_back(squad);

    Object& first = Get("Squad");
    toReturn = eng::WeakRef<Object>(first);
    Object& second = Get("Squad");  // grows; its creation parks `first`
    ASSERT_NE(&second, &first);
    EXPECT_TRUE(second.activeSelf());
    EXPECT_TRUE(pool->Pooled()[1].isAllocated);
    ExpectParked(first);

    // Entry 0 was parked during the creation of entry 1, so it goes out here. The fourth request
    // then finds both held and grows the list to 3.
    Object& third = Get("Squad");
    EXPECT_EQ(&third, &first) << "the parked entry is the first free one";
    Object& fourth = Get("Squad");
    EXPECT_NE(&fourth, &second) << "the held clone was handed out again";
    EXPECT_NE(&fourth, &first);
    EXPECT_EQ(pool->Pooled().size(), 3u);
}

TEST_F(ObjectPoolTest, ASecondPoolRemovesItselfAndLeavesInstance) {
    Frame();
    Object& made = E().CreateObject("Pool2");
    // Five advance clones under another template name: had this pool taken over, the final request
    // would return a clone named after Other instead of HitFx_0.
    made.AddComponent<ObjectPool>().PoolObjectsReg.push_back(Registration("Hit", "Other", 5));
    eng::WeakRef<Object> second(made);
    EXPECT_EQ(ObjectPool::Instance(), pool);
    Seconds(2.0);
    EXPECT_FALSE(second);
    EXPECT_EQ(ObjectPool::Instance(), pool);
    EXPECT_EQ(pool->Pooled().size(), 3u);  // only the first pool's advance clones
    EXPECT_EQ(Get("Hit").name(), "HitFx_0");
}

}  // namespace

namespace {

// Unlike the fixture above it creates no pool, so the one counted here comes from the loaded
// scene.
class LevelScenePool : public testing_support::EngineTest {};

TEST_F(LevelScenePool, TheLevelSceneHasOnePoolAndTheMenuNone) {
    app::RegisterScenes(E());
    E().LoadSceneNow(kLevelScene);
    ASSERT_NE(ObjectPool::Instance(), nullptr);
    EXPECT_EQ(E().FindObjectsOfType<ObjectPool>().size(), 1u);
    // Instance has to become null when the level's pool goes away with its scene; a stale pointer
    // would fail here.
    E().LoadSceneNow(kMenuScene);
    EXPECT_EQ(ObjectPool::Instance(), nullptr);
}

}  // namespace
