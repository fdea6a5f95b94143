// Body parts and charred remains that lie on the floor and slide when kicked or blown away.
#pragma once

#include <cstdint>

#include "game/world/player_record.h"

constexpr int kMaxBodyParts = 300;
constexpr int kFirstCharredKind = 12;

struct BodyPart {
    float x = 0, y = 0;  // top-left of the 20 x 20 picture
    int32_t angle = 0;
    int32_t kind = 0;  // picture in the body-part sheet
    float speed = 0;
    int32_t active = 0;
};

extern BodyPart body_parts[kMaxBodyParts];

void clear_body_parts();
void spawn_body_part(int x, int y, int angle, float speed, int kind);
void update_body_part(BodyPart& b);
// The frame's step: every active part with speed > 0 slides, then slows by 0.2.
void update_body_parts();
void kick_body_parts(Player& p);
