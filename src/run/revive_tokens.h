#pragma once
// The stored free-revive tokens (key FreeRevive) as the revive offer reads and
// spends them.
namespace ReviveTokens {

// The stored count; 0 without storage. A damaged text is reported (once per launch,
// as every stored counter) and counts as the entry's default, so the offer falls back to the ad
// and nothing is written over the damaged value.
int Count();
// Stores `count`; throws when the store refuses the write (the token is not spent).
void Store(int count);

}  // namespace ReviveTokens
