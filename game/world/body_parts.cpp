/*
 * Keeps a fixed pool of floor debris that slides, stops at walls and can be kicked again.
 * spawn_body_part fills a free slot, update_body_parts moves and slows the parts that still have
 * speed, and kick_body_parts gives resting or sliding parts new speed. A part that has stopped
 * stays active, so its slot is not reused until clear_body_parts empties the pool.
 */
#include "game/world/body_parts.h"

#include "game/core/random.h"
#include "game/core/sound_effects.h"
#include "game/world/angles.h"
#include "game/world/effects.h"
#include "game/world/level.h"
#include "game/world/world_sound.h"

BodyPart body_parts[kMaxBodyParts];

void clear_body_parts() {
    for (BodyPart& b : body_parts) b = BodyPart{};
}

// Takes the first free slot; with all slots in use the new part is silently dropped.
void spawn_body_part(int x, int y, int angle, float speed, int kind) {
    for (BodyPart& b : body_parts) {
        if (b.active != 0) continue;
        b.x = static_cast<float>(x);
        b.y = static_cast<float>(y);
        b.angle = fold_angle(angle);
        b.kind = kind;
        b.speed = speed;
        b.active = 1;
        return;
    }
}

void update_body_part(BodyPart& b) {
    // Moves by whole pixels: speed 5.8 moves 5, and below 1 the part stays put although it still
    // slows down.
    const int s = trunc_int(b.speed);
    const float nx = b.x + static_cast<float>(s) * sin_deg(b.angle);
    const float ny = b.y + static_cast<float>(s) * cos_deg(b.angle);
    const int c = trunc_int(nx);
    const int d = trunc_int(ny);
    // The kind is tested first, so charred parts use no random number. Others leave a stain at the
    // picture's centre about two times in three.
    if (b.kind < kFirstCharredKind && qz_rand() % 3 != 0)
        spawn_effect(-1, kEffectBloodStain, trunc_int(b.x) + 10, trunc_int(b.y) + 10, 0, 0);
    // Each axis is tested and applied separately, so a part blocked on one can still slide along
    // the wall on the other. Two points on the leading edge are probed.
    if (ny < b.y) {
        if (!pixel_solid(c + 6, d + 4) && !pixel_solid(c + 14, d + 4)) b.y = ny;
    } else if (ny > b.y) {
        if (!pixel_solid(c + 6, d + 16) && !pixel_solid(c + 14, d + 16)) b.y = ny;
    }
    if (nx < b.x) {
        if (!pixel_solid(c + 4, d + 6) && !pixel_solid(c + 4, d + 14)) b.x = nx;
    } else if (nx > b.x) {
        if (!pixel_solid(c + 16, d + 6) && !pixel_solid(c + 16, d + 14)) b.x = nx;
    }
}

void update_body_parts() {
    for (BodyPart& b : body_parts) {
        if (b.active == 0 || !(b.speed > 0)) continue;
        update_body_part(b);
        b.speed = static_cast<float>(b.speed - 0.2);
    }
}

void kick_body_parts(Player& p) {
    const float cx = p.x + 14;
    const float cy = p.y + 14;
    for (BodyPart& b : body_parts) {
        if (b.active == 0) continue;
        if (b.x < cx && cx < b.x + 20 && b.y < cy && cy < b.y + 20) {
            p.kickAnim = 1;
            // The part flies off within -5 to +4 degrees of the player's direction.
            b.angle = wrap_angle(p.dirAngle - 5 + qz_rand() % 10);
            b.speed = 6.0f;
            play_world_sound(kSoundHit, 10000, 0);
        }
    }
}
