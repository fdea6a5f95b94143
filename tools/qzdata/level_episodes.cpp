/*
 * Turns hand-written tables of levels into finished level files. One table row plus its position
 * in the episode becomes a plan: a style function derives the layout settings from the position,
 * and the row supplies size, enemies and crates. Arenas take a second, shorter path with their own
 * row type and fixed layout settings. Each plan then goes through a retry loop that builds a
 * layout, fills in title, enemies, crates and time limit, and accepts the first result that passes
 * the checks. Nothing is kept between levels, so a plan alone decides which seeds are tried.
 */
#include "tools/qzdata/level_episodes.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "tools/qzdata/generators.h"
#include "tools/qzdata/level_files.h"
#include "tools/qzdata/level_safety.h"

namespace {

using namespace floor_tiles;

// Crate entries: weapon j holds weapon j + 1 of the weapon table.
enum Weapon {
    // The values count from 0 and index ItemCounts::weapons directly, so the order is part of the
    // data. The flame thrower must stay last, because make_level clears the last weapon entry for
    // version 1 levels.
    kPistol,
    kShotgun,
    kUzi,
    kAutoRifle,
    kLauncher,
    kAutoGrenadier,
    kHeavyLauncher,
    kAutoShotgun,
    kC4,
    kFlamer
};
// Indexes ItemCounts::ammo in the same way. Gas stays last for the same reason as the flame
// thrower: version 1 levels lose the last ammunition entry.
enum Ammo { k9mm, k12mm, kShells, kLightGrenade, kMediumGrenade, kHeavyGrenade, kC4Charges, kGas };
// Enemy types.
enum Foe { kPistolBoy, kShotgunManiac, kUziRebel, kCommando, kGrenadier, kCivilian, kPunisher };

// A kind and how many of it. The kind is a Weapon, an Ammo or a Foe depending on the list it
// stands in, and the compiler cannot tell them apart, so a kind from the wrong enum would silently
// count as something else.
struct Count {
    int kind;
    int n;
};

// Spells out a crate table by naming just the kinds that occur. The campaign rows leave out energy
// because campaign_plan works it out from the number of enemies; the arenas pass their own figure.
ItemCounts crates(std::initializer_list<Count> weapons, std::initializer_list<Count> ammo,
                  int energy = 0) {
    // Value-initialised, so a kind that is not listed has no crates.
    ItemCounts c{};
    // Assigns and does not add: if a kind is listed twice, the later count wins.
    for (Count w : weapons) c.weapons[w.kind] = w.n;
    for (Count a : ammo) c.ammo[a.kind] = a.n;
    c.energy = energy;
    return c;
}

// Deathmatch on a campaign level: every gun once, ammunition for all of them.
ItemCounts deathmatch_crates(int scale) {
    // The scale multiplies ammunition and energy but not the guns. At scale 1 there are 3 crates
    // of 9 mm and 3 of energy, at scale 3 there are 9 of each, with the same two pistols either
    // way.
    return crates({{kPistol, 2},
                   {kShotgun, 2},
                   {kUzi, 1},
                   {kAutoRifle, 1},
                   {kLauncher, 1},
                   {kAutoGrenadier, 1},
                   {kHeavyLauncher, 1},
                   {kAutoShotgun, 1},
                   {kC4, 1},
                   {kFlamer, 1}},
                  {{k9mm, 3 * scale},
                   {k12mm, 2 * scale},
                   {kShells, 3 * scale},
                   {kLightGrenade, scale},
                   {kMediumGrenade, scale},
                   {kHeavyGrenade, scale},
                   {kC4Charges, scale},
                   {kGas, scale}},
                  3 * scale);
}

// One row of an episode table. The row's position is the level index n, which also picks the seed,
// the file name and the set pieces, so moving a row changes more than the order of play. With
// played left at 0 the time limit is estimated from floor area and enemies instead.
struct Campaign {
    const char* title;
    int width, height;
    int rooms, yards;
    std::vector<Count> foes;
    ItemCounts items;
    // The play-test bot's median seconds to finish the level in whole episodes played from a new
    // game (qz-playtest --campaign --seeds 100); the time limit follows from it.
    int played = 0;
};

using Piece = SetPieceKind;

// What each level's title names, level by level.
const std::vector<Piece> kHarbourPieces[] = {
    {Piece::CraneFootings, Piece::CraneFootings, Piece::CraneFootings},
    {Piece::Warehouse, Piece::Warehouse, Piece::CraneFootings},
    {Piece::ColdRooms, Piece::Warehouse},
    {Piece::CraneFootings, Piece::CraneFootings, Piece::Warehouse, Piece::Warehouse,
     Piece::ContainerStack},
    {Piece::Hideout, Piece::ContainerStack, Piece::ContainerStack, Piece::Warehouse},
    {Piece::ContainerStack, Piece::ContainerStack, Piece::ContainerStack, Piece::ContainerStack,
     Piece::ContainerStack, Piece::ContainerStack},
    {Piece::CustomsHall, Piece::CraneFootings, Piece::CraneFootings, Piece::Warehouse},
    {Piece::HarbourOffice, Piece::CraneFootings, Piece::CraneFootings, Piece::CraneFootings,
     Piece::Warehouse, Piece::Warehouse},
};
// Indexed by the same n as kOutpost, so the two tables need the same length and order; a new level
// needs an entry in both. The harbour and uptown pairs are tied in the same way.
const std::vector<Piece> kOutpostPieces[] = {
    {Piece::LandingZone},
    {Piece::RadioHut, Piece::CrateStack},
    {Piece::CrateStack, Piece::CrateStack, Piece::CrateStack, Piece::CrateStack},
    {Piece::LongHuts, Piece::LongHuts, Piece::LongHuts},
    {Piece::FuelTanks, Piece::FuelTanks, Piece::FuelTanks, Piece::FuelTanks, Piece::FuelTanks},
    {Piece::OfficersClub, Piece::LongHuts},
    {Piece::BunkerLine, Piece::BunkerLine},
    {Piece::FencedCompound, Piece::BunkerLine, Piece::FuelTanks, Piece::FuelTanks, Piece::LongHuts},
};
// Every uptown level has its marked streets; main street needs nothing more.
const std::vector<Piece> kUptownPieces[] = {
    {},
    {Piece::Vault},
    {Piece::DanceFloor},
    {Piece::ParkingBays, Piece::ParkingBays, Piece::ParkingBays, Piece::ParkingBays,
     Piece::ParkingBays, Piece::ParkingBays},
    {Piece::Courtyard},
    {Piece::RoofTerrace},
};

// Derives the layout settings from the level index n, 0 to 7 here, so that later levels get larger
// rooms and yards, more loops and more vents. From the first level to the last, roomMax goes from
// 8 to 11, yardMax from 12 to 19, loopPercent from 25 to 60 and vents from 2 to 9.
LayoutStyle harbour_style(int n, const Campaign& c) {
    LayoutStyle s;
    s.width = c.width;
    s.height = c.height;
    // The thousands tell the episodes apart: 1 harbour, 2 outpost, 3 arenas, 4 uptown.
    // campaign_plan divides them out again to choose the start quarter, so n has to stay below
    // 1000 and a new base also moves the starts.
    s.seed = 1000 + n;
    s.rooms = c.rooms;
    s.yards = c.yards;
    s.roomMin = 4;
    // Integer division, so the limit grows by one on every second level: 8, 8, 9, 9 and so on.
    s.roomMax = 8 + n / 2;
    s.yardMin = 9;
    s.yardMax = 12 + n;
    // Narrow corridors on the first four levels, n = 0 to 3, and wider ones from the fifth on.
    s.corridorWidth = n < 4 ? 2 : 3;
    s.loopPercent = 25 + 5 * n;
    // Tied to the row order: 5 is the index of "container maze" in kHarbour and must follow if
    // that row moves.
    s.pillarPercent = n == 5 ? 90 : 30;  // the container maze: yards stacked with containers
    s.vents = 2 + n;
    s.roomFloors = {kConcrete, kMetalTread, kWood, kTiles, kIndustrial, kConcreteCracked};
    s.yardFloors = {kAsphalt, kConcrete, kGravel};
    s.corridorFloor = kConcrete;
    s.roomWall = wall_tiles::kConcrete;  // warehouses
    s.yardWall = wall_tiles::kConcrete;
    s.coverWall = wall_tiles::kMetalRusty;  // containers
    s.theme = Theme::Harbour;
    // No bounds check here: n must have an entry in the set piece table.
    s.setPieces = kHarbourPieces[n];
    // Starts with the container maze, so the last three harbour levels have tall walls; the other
    // two episodes have them throughout.
    s.tallWalls = n >= 5;
    return s;
}

// The same scheme as harbour_style with higher starting values, for n from 0 to 5. The last level
// gets roomMax 10, yardMax 18, loopPercent 65 and vents 8.
LayoutStyle uptown_style(int n, const Campaign& c) {
    LayoutStyle s;
    s.width = c.width;
    s.height = c.height;
    s.seed = 4000 + n;
    s.rooms = c.rooms;
    s.yards = c.yards;
    s.roomMin = 4;
    s.roomMax = 8 + n / 2;
    s.yardMin = 9;
    s.yardMax = 13 + n;
    s.corridorWidth = 3;
    s.loopPercent = 40 + 5 * n;
    // As with the container maze, 3 is the index of "parking deck" in kUptown and has to move with
    // that row.
    s.pillarPercent = n == 3 ? 80 : 35;  // the parking deck: cars in every yard
    s.vents = 3 + n;
    s.roomFloors = {kTiles,        kCarpetPurple, kCarpetRed, kParquet,
                    kTilesChecker, kConcrete,     kMetalPanel};
    s.yardFloors = {kAsphalt, kGrass, kAsphalt};
    s.corridorFloor = kConcrete;
    s.roomWall = wall_tiles::kBrickDark;
    s.yardWall = wall_tiles::kBrick;
    s.coverWall = wall_tiles::kMetal;  // parked cars, cubicle partitions
    s.theme = Theme::Uptown;
    s.setPieces = kUptownPieces[n];
    // Set by this style alone; the harbour, outpost and arena plans keep the LayoutStyle default.
    s.roadMarkings = true;
    s.tallWalls = true;
    return s;
}

// For n from 0 to 7. Of the three campaign styles this one reaches the largest figures: on the
// last level roomMax is 12, yardMax 21, loopPercent 70 and vents 10. No level is singled out for
// its pillars here.
LayoutStyle outpost_style(int n, const Campaign& c) {
    LayoutStyle s;
    s.width = c.width;
    s.height = c.height;
    s.seed = 2000 + n;
    s.rooms = c.rooms;
    s.yards = c.yards;
    s.roomMin = 4;
    s.roomMax = 9 + n / 2;
    s.yardMin = 10;
    s.yardMax = 14 + n;
    s.corridorWidth = 3;
    s.loopPercent = 35 + 5 * n;
    s.pillarPercent = 40;
    s.vents = 3 + n;
    s.roomFloors = {kWood, kMetalPanel, kGrating, kCarpetRed, kParquet, kTilesGreen, kMetalTread};
    s.yardFloors = {kGrass, kDirt, kGrassFlowers, kSand};
    s.corridorFloor = kMetalTread;
    s.roomWall = wall_tiles::kBunker;
    s.yardWall = wall_tiles::kBunker;
    // The cabin wall and the border wall below are set for this episode alone; elsewhere the
    // LayoutStyle defaults stand.
    s.cabinWall = wall_tiles::kWood;  // huts
    s.coverWall = wall_tiles::kSandbags;
    s.borderWall = wall_tiles::kWood;  // the perimeter fence
    s.theme = Theme::Outpost;
    s.setPieces = kOutpostPieces[n];
    s.tallWalls = true;
    return s;
}

// Joins a table row with the style of its episode. The style comes in as a function because it
// needs both n and the row, and everything after that call is the same for all three episodes.
LevelPlan campaign_plan(int n, const Campaign& c, LayoutStyle (*style)(int, const Campaign&)) {
    LevelPlan p;
    // File names count from 1 while n counts from 0, so the first row becomes level1.lev.
    p.file = "level" + std::to_string(n + 1) + ".lev";
    p.title = c.title;
    p.style = style(n, c);
    // The starts move round the map from level to level.
    const int quarters[8] = {0, 3, 1, 2, 3, 0, 2, 1};
    // The seed's thousands shift each episode to another place in the list, so the first levels
    // differ: harbour begins at entry 1 (quarter 3), outpost at entry 2 (quarter 1), uptown at
    // entry 4 (quarter 3). Neighbouring entries differ, also from the last back to the first, so
    // two levels in a row do not share a quarter. This must run after style(), which sets the
    // seed.
    p.style.startQuarter = quarters[(n + p.style.seed / 1000) % 8];
    // Counts all enemies, civilians included, for the energy crates below.
    int roster = 0;
    for (Count f : c.foes) {
        // Each kind should stand once in a row's list: a repeat would replace the count here but
        // still be added to the roster.
        p.enemies[f.kind] = f.n;
        roster += f.n;
    }
    p.campaign = c.items;
    // Must follow the copy of the row's items, which would otherwise put the energy back to 0. The
    // docks have 4 enemies and so get 3 energy crates.
    p.campaign.energy = campaign_energy_crates(roster);
    p.playedSeconds = c.played;
    // Wider levels get more ammunition, by whole steps of 40 blocks: width 38 gives scale 1, 50
    // gives 2, and 80 to 100 give 3.
    p.deathmatch = deathmatch_crates(1 + c.width / 40);
    return p;
}

// The harbour: warehouses and docks at night. It brings in every enemy type and every crate kind.
const Campaign kHarbour[] = {
    {"the docks",
     38,
     34,
     9,
     1,
     {{kPistolBoy, 2}, {kCivilian, 2}},
     crates({{kPistol, 6}}, {{k9mm, 4}}),
     46},
    {"warehouse row",
     50,
     46,
     12,
     2,
     {{kPistolBoy, 2}, {kShotgunManiac, 2}, {kCivilian, 1}},
     crates({{kPistol, 1}, {kShotgun, 1}}, {{k9mm, 4}, {kShells, 3}}),
     82},
    {"cold storage",
     56,
     50,
     16,
     2,
     {{kPistolBoy, 2}, {kShotgunManiac, 2}, {kUziRebel, 1}, {kCivilian, 1}},
     crates({{kShotgun, 1}, {kUzi, 1}}, {{k9mm, 5}, {kShells, 4}}),
     101},
    {"night shift",
     64,
     58,
     20,
     2,
     {{kPistolBoy, 2}, {kShotgunManiac, 2}, {kUziRebel, 2}, {kCivilian, 1}},
     crates({{kUzi, 1}, {kAutoRifle, 1}, {kC4, 1}},
            {{k9mm, 5}, {k12mm, 3}, {kShells, 3}, {kC4Charges, 2}}),
     136},
    {"smugglers' den",
     70,
     62,
     26,
     2,
     {{kPistolBoy, 2}, {kShotgunManiac, 2}, {kUziRebel, 2}, {kCommando, 1}, {kCivilian, 1}},
     crates({{kAutoRifle, 1}, {kLauncher, 1}},
            {{k9mm, 5}, {k12mm, 3}, {kShells, 4}, {kMediumGrenade, 3}}),
     170},
    {"container maze",
     78,
     70,
     26,
     4,
     {{kPistolBoy, 1},
      {kShotgunManiac, 3},
      {kUziRebel, 3},
      {kCommando, 1},
      {kGrenadier, 1},
      {kCivilian, 1}},
     crates(
         {{kAutoGrenadier, 1}, {kFlamer, 1}},
         {{k9mm, 6}, {k12mm, 4}, {kShells, 4}, {kLightGrenade, 3}, {kMediumGrenade, 2}, {kGas, 2}}),
     232},
    {"customs house",
     86,
     78,
     40,
     2,
     {{kPistolBoy, 1},
      {kShotgunManiac, 3},
      {kUziRebel, 3},
      {kCommando, 2},
      {kGrenadier, 1},
      {kCivilian, 1},
      {kPunisher, 1}},
     crates({{kHeavyLauncher, 1}, {kAutoShotgun, 1}}, {{k9mm, 6},
                                                       {k12mm, 5},
                                                       {kShells, 5},
                                                       {kLightGrenade, 3},
                                                       {kMediumGrenade, 3},
                                                       {kHeavyGrenade, 2},
                                                       {kC4Charges, 2},
                                                       {kGas, 1}}),
     266},
    {"harbour master",
     98,
     90,
     52,
     3,
     {{kPistolBoy, 1},
      {kShotgunManiac, 4},
      {kUziRebel, 3},
      {kCommando, 3},
      {kGrenadier, 2},
      {kCivilian, 1},
      {kPunisher, 1}},
     crates({{kAutoShotgun, 1}, {kFlamer, 1}}, {{k9mm, 8},
                                                {k12mm, 6},
                                                {kShells, 6},
                                                {kLightGrenade, 4},
                                                {kMediumGrenade, 3},
                                                {kHeavyGrenade, 3},
                                                {kC4Charges, 2},
                                                {kGas, 2}}),
     404},
};

// The outpost: a base in the jungle, bigger and better defended from the first level on.
const Campaign kOutpost[] = {
    {"jungle drop",
     38,
     34,
     8,
     1,
     {{kPistolBoy, 2}, {kCivilian, 3}},
     crates({{kPistol, 6}, {kShotgun, 1}}, {{k9mm, 5}, {kShells, 3}}),
     57},
    {"radio hut",
     48,
     42,
     13,
     2,
     {{kPistolBoy, 3}, {kShotgunManiac, 2}, {kCivilian, 1}},
     crates({{kUzi, 1}, {kC4, 1}}, {{k9mm, 6}, {kShells, 4}, {kC4Charges, 2}}),
     109},
    {"supply depot",
     56,
     50,
     18,
     3,
     {{kPistolBoy, 2}, {kShotgunManiac, 2}, {kUziRebel, 2}, {kCivilian, 1}},
     crates({{kAutoRifle, 1}, {kAutoShotgun, 1}}, {{k9mm, 6}, {k12mm, 4}, {kShells, 5}}),
     135},
    {"barracks",
     64,
     58,
     23,
     2,
     {{kPistolBoy, 2}, {kShotgunManiac, 2}, {kUziRebel, 2}, {kCommando, 1}, {kCivilian, 1}},
     crates({{kLauncher, 1}, {kAutoGrenadier, 1}},
            {{k9mm, 6}, {k12mm, 5}, {kShells, 5}, {kLightGrenade, 3}, {kMediumGrenade, 3}}),
     198},
    {"fuel dump",
     72,
     66,
     28,
     3,
     {{kPistolBoy, 2},
      {kShotgunManiac, 2},
      {kUziRebel, 2},
      {kCommando, 2},
      {kGrenadier, 1},
      {kCivilian, 1}},
     crates(
         {{kFlamer, 1}, {kHeavyLauncher, 1}},
         {{k9mm, 6}, {k12mm, 5}, {kShells, 5}, {kMediumGrenade, 3}, {kHeavyGrenade, 2}, {kGas, 3}}),
     259},
    {"officers' club",
     80,
     76,
     36,
     3,
     {{kPistolBoy, 2},
      {kShotgunManiac, 2},
      {kUziRebel, 3},
      {kCommando, 2},
      {kGrenadier, 1},
      {kCivilian, 1},
      {kPunisher, 1}},
     crates({{kAutoShotgun, 1}, {kC4, 1}}, {{k9mm, 7},
                                            {k12mm, 6},
                                            {kShells, 6},
                                            {kLightGrenade, 3},
                                            {kMediumGrenade, 3},
                                            {kHeavyGrenade, 3},
                                            {kC4Charges, 3},
                                            {kGas, 2}}),
     343},
    {"bunker line",
     90,
     88,
     45,
     3,
     {{kPistolBoy, 2},
      {kShotgunManiac, 3},
      {kUziRebel, 3},
      {kCommando, 3},
      {kGrenadier, 2},
      {kCivilian, 1},
      {kPunisher, 1}},
     crates({{kHeavyLauncher, 1}, {kFlamer, 1}}, {{k9mm, 8},
                                                  {k12mm, 7},
                                                  {kShells, 7},
                                                  {kLightGrenade, 4},
                                                  {kMediumGrenade, 4},
                                                  {kHeavyGrenade, 3},
                                                  {kC4Charges, 3},
                                                  {kGas, 3}}),
     435},
    {"the compound",
     100,
     100,
     56,
     4,
     {{kPistolBoy, 2},
      {kShotgunManiac, 3},
      {kUziRebel, 4},
      {kCommando, 3},
      {kGrenadier, 2},
      {kCivilian, 2},
      {kPunisher, 1}},
     crates({{kAutoShotgun, 1}, {kAutoRifle, 1}}, {{k9mm, 10},
                                                   {k12mm, 9},
                                                   {kShells, 8},
                                                   {kLightGrenade, 5},
                                                   {kMediumGrenade, 4},
                                                   {kHeavyGrenade, 4},
                                                   {kC4Charges, 3},
                                                   {kGas, 3}}),
     625},
};

// Uptown: offices, clubs and a car park at night; between the two others in difficulty.
const Campaign kUptown[] = {
    {"main street",
     38,
     32,
     11,
     1,
     {{kPistolBoy, 2}, {kCivilian, 2}},
     crates({{kPistol, 6}, {kShotgun, 1}}, {{k9mm, 5}, {kShells, 3}}),
     41},
    {"the bank",
     54,
     48,
     16,
     2,
     {{kPistolBoy, 2}, {kShotgunManiac, 2}, {kCivilian, 1}},
     crates({{kUzi, 1}, {kAutoRifle, 1}, {kC4, 1}},
            {{k9mm, 5}, {k12mm, 3}, {kShells, 3}, {kC4Charges, 2}}),
     97},
    {"night club",
     60,
     52,
     21,
     2,
     {{kPistolBoy, 2}, {kShotgunManiac, 2}, {kUziRebel, 1}, {kCivilian, 1}},
     crates({{kLauncher, 1}, {kAutoShotgun, 1}},
            {{k9mm, 6}, {k12mm, 4}, {kShells, 5}, {kMediumGrenade, 3}}),
     117},
    {"parking deck",
     68,
     60,
     17,
     4,
     {{kPistolBoy, 2}, {kShotgunManiac, 2}, {kUziRebel, 1}, {kCommando, 1}, {kCivilian, 1}},
     crates(
         {{kAutoGrenadier, 1}, {kFlamer, 1}},
         {{k9mm, 6}, {k12mm, 5}, {kShells, 5}, {kLightGrenade, 3}, {kMediumGrenade, 2}, {kGas, 2}}),
     176},
    {"city hall",
     78,
     70,
     31,
     2,
     {{kPistolBoy, 2}, {kShotgunManiac, 2}, {kUziRebel, 2}, {kCommando, 1}, {kGrenadier, 1}},
     crates({{kHeavyLauncher, 1}, {kAutoShotgun, 1}}, {{k9mm, 6},
                                                       {k12mm, 5},
                                                       {kShells, 5},
                                                       {kLightGrenade, 3},
                                                       {kMediumGrenade, 3},
                                                       {kHeavyGrenade, 2},
                                                       {kC4Charges, 2},
                                                       {kGas, 2}}),
     206},
    {"the penthouse",
     90,
     82,
     42,
     2,
     {{kPistolBoy, 1},
      {kShotgunManiac, 2},
      {kUziRebel, 2},
      {kCommando, 2},
      {kGrenadier, 1},
      {kCivilian, 1},
      {kPunisher, 1}},
     crates({{kAutoRifle, 1}, {kFlamer, 1}}, {{k9mm, 8},
                                              {k12mm, 6},
                                              {kShells, 6},
                                              {kLightGrenade, 4},
                                              {kMediumGrenade, 3},
                                              {kHeavyGrenade, 3},
                                              {kC4Charges, 2},
                                              {kGas, 2}}),
     283},
};

// One row of the arena list. Unlike a Campaign row it names its file, format version, seed, floors
// and walls itself, since no style function stands behind it. Version 1 rows need crates without
// the flame thrower and gas, which make_level removes in any case.
struct Arena {
    const char* file;
    const char* title;
    int version;
    int width, height;
    int rooms, yards;
    uint32_t seed;
    std::vector<FloorStyle> roomFloors;
    std::vector<FloorStyle> yardFloors;
    FloorStyle corridorFloor;
    int roomWall, yardWall;
    std::vector<Count> foes;
    ItemCounts items;
};

// Deathmatch arenas: point-symmetric, so neither start is the better one.
LevelPlan arena_plan(const Arena& a) {
    LevelPlan p;
    p.file = a.file;
    p.title = a.title;
    p.version = a.version;
    // A reference into the plan, so the settings below land in p itself.
    LayoutStyle& s = p.style;
    s.width = a.width;
    s.height = a.height;
    s.seed = a.seed;
    s.rooms = a.rooms;
    s.yards = a.yards;
    s.roomMin = 4;
    s.roomMax = 9;
    s.yardMin = 8;
    s.yardMax = 12;
    s.corridorWidth = 3;
    // Above the campaign levels, which end at 70.
    s.loopPercent = 80;
    s.pillarPercent = 50;
    s.vents = 3;
    s.roomFloors = a.roomFloors;
    s.yardFloors = a.yardFloors;
    s.corridorFloor = a.corridorFloor;
    s.roomWall = a.roomWall;
    s.yardWall = a.yardWall;
    // This flag also changes how make_level treats the plan: the start is not mirrored between
    // tries, and the tests for sight of the start and for crowding are skipped.
    s.symmetric = true;
    for (Count f : a.foes) p.enemies[f.kind] = f.n;
    // Both modes share one set of crates. The energy count stays as written in the table; it is
    // not recomputed from the enemies as in campaign_plan.
    p.campaign = a.items;
    p.deathmatch = a.items;
    return p;
}

// The closing 8 is the energy count, the third argument of crates().
const ItemCounts kArenaCrates = crates({{kPistol, 2},
                                        {kShotgun, 2},
                                        {kUzi, 2},
                                        {kAutoRifle, 2},
                                        {kLauncher, 1},
                                        {kAutoGrenadier, 1},
                                        {kHeavyLauncher, 1},
                                        {kAutoShotgun, 1},
                                        {kC4, 1},
                                        {kFlamer, 1}},
                                       {{k9mm, 6},
                                        {k12mm, 4},
                                        {kShells, 6},
                                        {kLightGrenade, 2},
                                        {kMediumGrenade, 2},
                                        {kHeavyGrenade, 2},
                                        {kC4Charges, 2},
                                        {kGas, 2}},
                                       8);
// Version 1 knows neither the flame thrower nor its gas.
const ItemCounts kOldArenaCrates = crates({{kPistol, 2},
                                           {kShotgun, 2},
                                           {kUzi, 2},
                                           {kAutoRifle, 2},
                                           {kLauncher, 1},
                                           {kAutoGrenadier, 1},
                                           {kHeavyLauncher, 1},
                                           {kAutoShotgun, 2},
                                           {kC4, 1}},
                                          {{k9mm, 6},
                                           {k12mm, 5},
                                           {kShells, 6},
                                           {kLightGrenade, 3},
                                           {kMediumGrenade, 2},
                                           {kHeavyGrenade, 2},
                                           {kC4Charges, 2}},
                                          8);

std::vector<Arena> arenas() {
    // The values go by position, and several neighbours are plain integers that can be swapped
    // unnoticed: version, width, height, rooms, yards, seed, and further down the room wall before
    // the yard wall.
    return {
        {"arena.lev",
         "the arena",
         2,
         44,
         36,
         7,
         1,
         3001,
         {kConcrete, kMetalPanel, kTilesChecker},
         {kSand},
         kConcrete,
         wall_tiles::kBrick,
         wall_tiles::kBrickDark,
         {{kPistolBoy, 3}, {kCivilian, 4}},
         kArenaCrates},
        {"depot.lev",
         "the depot",
         2,
         60,
         44,
         10,
         2,
         3002,
         {kMetalTread, kGrating, kIndustrial},
         {kAsphalt},
         kIndustrial,
         wall_tiles::kMetalRusty,
         wall_tiles::kBrick,
         {{kPistolBoy, 4}, {kShotgunManiac, 2}, {kCivilian, 3}},
         kArenaCrates},
        {"ruins.lev",
         "old ruins",
         1,
         50,
         50,
         9,
         2,
         3003,
         {kStoneSlabs, kMossyStone, kRubble},
         {kGrass, kDirt},
         kStoneSlabs,
         wall_tiles::kRock,
         wall_tiles::kRock,
         {{kPistolBoy, 4}, {kCivilian, 4}},
         kOldArenaCrates},
        {"mansion.lev",
         "the mansion",
         2,
         52,
         40,
         12,
         1,
         3004,
         {kCarpetRed, kCarpetPurple, kParquet, kTiles},
         {kGrassFlowers},
         kWood,
         wall_tiles::kBrickDark,
         wall_tiles::kBrick,
         {{kCivilian, 6}, {kUziRebel, 2}},
         kArenaCrates},
    };
}

// The two blocks of the way out straight ahead of the start.
constexpr int kMaxSightedStartCells = 2;
// The two blocks of the way out see the start, and place_enemies picks among the placeable
// blocks uniformly, so this many per enemy keeps an enemy in sight of the start at the opening
// in under two placements in a hundred.
constexpr int kMinPlaceableCellsPerEnemy = 110;
// Seconds allowed per enemy, indexed by Foe: 3 for a pistol boy, 2 for a civilian, 8 for a
// punisher. They count just in the estimate for levels without a measured playing time.
constexpr int kFightSeconds[7] = {3, 4, 4, 5, 5, 2, 8};

// Reads the counts from the level file, so they must have been filled in first. Civilians count
// like the rest.
int roster_size(const LevelFile& file) {
    int n = 0;
    for (int t = 0; t < 7; ++t) n += file.info.enemies[t];
    return n;
}

// "" when a campaign level leaves enough placeable blocks per enemy for a safe start.
std::string crowding_fault(const LevelFile& file) {
    const int enemies = roster_size(file), cells = placeable_cells(file);
    // Multiplying instead of dividing keeps a level without enemies valid: 0 blocks are then
    // enough. The docks with 4 enemies need 440 placeable blocks, the compound with 17 needs 1870.
    if (cells >= kMinPlaceableCellsPerEnemy * enemies) return "";
    return std::to_string(cells) + " placeable blocks for " + std::to_string(enemies) +
           " enemies (fewer than " + std::to_string(kMinPlaceableCellsPerEnemy) + " each)";
}

// Makes the level completely in memory before it touches the disk, so a plan without a playable
// layout leaves whatever was at the path as it was. The message names the path because the reason
// from make_level does not say which level it concerns.
bool write_level(const std::string& path, const LevelPlan& plan) {
    LevelFile file;
    std::string error;
    if (!make_level(plan, &file, &error)) {
        std::fprintf(stderr, "qzdata: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return write_data_file(path, encode_level(file));
}

}  // namespace

// Collects the plans in a fixed order: harbour, outpost, uptown, then the arenas. Nothing is built
// or written here; the result is plain data that make_level can work through one by one.
std::vector<EpisodePlan> level_plans() {
    std::vector<EpisodePlan> plans;
    EpisodePlan harbour{"harbour", {}};
    int n = 0;
    for (const Campaign& c : kHarbour)
        harbour.levels.push_back(campaign_plan(n++, c, harbour_style));
    EpisodePlan outpost{"outpost", {}};
    // Restarts for each episode because n is the index within the episode: it sets the file number
    // and selects the set pieces. Running on from the harbour would begin at level9.lev and read
    // past the end of kOutpostPieces.
    n = 0;
    for (const Campaign& c : kOutpost)
        outpost.levels.push_back(campaign_plan(n++, c, outpost_style));
    EpisodePlan uptown{"uptown", {}};
    n = 0;
    for (const Campaign& c : kUptown) uptown.levels.push_back(campaign_plan(n++, c, uptown_style));
    EpisodePlan deathmatch{"", {}};
    // The temporary list lives until the loop ends, so the reference stays valid, and arena_plan
    // copies what it needs.
    for (const Arena& a : arenas()) deathmatch.levels.push_back(arena_plan(a));
    // Copies the episode, so its levels have to be complete by now; later additions to the local
    // would not reach the result.
    plans.push_back(harbour);
    plans.push_back(outpost);
    plans.push_back(uptown);
    plans.push_back(deathmatch);
    return plans;
}

// Gives the limit in seconds, rounded up to a multiple of 10. A measured time takes precedence: 46
// seconds become 69 and then 70, 82 become 123 and then 130. Without one the limit is estimated
// from the file, which must already hold its blocks and enemy counts.
int level_time_limit(const LevelFile& file, int played_seconds) {
    // A player who plays well is about as quick as the bot; the limit leaves him half as long
    // again, for a first try that looks round more.
    if (played_seconds > 0) return (played_seconds * 15 / 10 + 9) / 10 * 10;
    // The estimate: 20 seconds to start with, one for every 12 blocks of type 0, and the fighting
    // time of each enemy. With 1200 such blocks, 3 pistol boys and 4 civilians that is 20 + 100 +
    // 9 + 8 = 137, rounded up to 140.
    int floor = 0;
    for (const Block& b : file.blocks) floor += b.type == 0;
    int seconds = 20 + floor / 12;
    for (int t = 0; t < 7; ++t) seconds += kFightSeconds[t] * file.info.enemies[t];
    // Adding 9 before the division rounds up, while an exact multiple of 10 stays as it is.
    return (seconds + 9) / 10 * 10;
}

// Four crates for five enemies, rounded to the nearest whole number by the added 2: 4 enemies give
// 18 / 5 = 3, 17 give 70 / 5 = 14, and none give 0.
int campaign_energy_crates(int roster) { return (roster * 4 + 2) / 5; }

// Tries up to 40 layouts and hands over the first that passes all checks. On success *out is
// filled and *error left alone; on failure it is the other way round, so callers should look at
// just the one that matches the result.
bool make_level(const LevelPlan& plan, LevelFile* out, std::string* error) {
    // A crowded roster is the table's fault, not the layout's: named whatever the last try hit.
    std::string reason, crowding;
    // Two tries share a seed so that a campaign layout is tried with the start mirrored and not
    // mirrored before the next seed: tries 0 and 1 use the plan's own seed, 2 and 3 add 7919, and
    // 38 and 39 add 19 * 7919. The offset is taken from the plan each time, not added up, so a
    // plan goes through the same seeds on every run.
    for (int attempt = 0; attempt < 40; ++attempt) {
        LayoutStyle style = plan.style;
        style.seed = plan.style.seed + 7919u * (attempt / 2);
        if (!style.symmetric) style.startMirror = attempt % 2;
        Layout layout = build_layout(style);
        // A level's set pieces are what its title refers to, so a layout that could not place them
        // is dropped before any further work.
        if (!layout.missingPieces.empty()) {
            reason = "a set piece found no place";
            continue;
        }
        // Moves the file out of the layout, which must not be asked for it afterwards.
        LevelFile file = std::move(layout.file);
        file.version = plan.version;
        // Clearing the whole field and copying one byte less than kLevelTitleBytes keeps a zero at
        // the end: a longer title is cut, and the bytes behind a shorter one are always the same.
        std::memset(file.info.title, 0, sizeof file.info.title);
        std::strncpy(file.info.title, plan.title.c_str(), kLevelTitleBytes - 1);
        // Has to come before the time limit and the crowding test, which both read these counts
        // from the file.
        for (int t = 0; t < 7; ++t) file.info.enemies[t] = plan.enemies[t];
        file.campaign = plan.campaign;
        file.deathmatch = plan.deathmatch;
        // Must follow the two crate assignments above, which would bring the entries back.
        if (plan.version == 1) {
            // The older format has no room for the last weapon and ammunition kinds.
            for (ItemCounts* c : {&file.campaign, &file.deathmatch}) {
                c->weapons[kWeaponCrateKinds - 1] = 0;
                c->ammo[kAmmoCrateKinds - 1] = 0;
            }
        }
        // Placed after the blocks and enemies are in, as the estimate uses both, and before
        // check_playable, so that the check sees the finished file.
        file.info.time_limit = level_time_limit(file, plan.playedSeconds);
        // Replaces the reason of an earlier try; an empty string means playable. The tests that
        // follow run just while it is still empty, so the first failure is the one reported.
        reason = check_playable(file);
        // No more than the first steps of the way out in sight of the start (the symmetric
        // arenas keep their old pads).
        if (reason.empty() && !plan.style.symmetric &&
            sighted_start_cells(file) > kMaxSightedStartCells)
            reason = "the start is in sight from " + std::to_string(sighted_start_cells(file)) +
                     " blocks";
        // Sets both strings at once. If the result is empty the try succeeds right below, so a
        // crowding text that is still there after the loop comes from a real failure, and later
        // tries that fail for other reasons do not erase it.
        if (reason.empty() && !plan.style.symmetric) crowding = reason = crowding_fault(file);
        if (reason.empty()) {
            *out = std::move(file);
            return true;
        }
    }
    *error = "no playable layout: " + (crowding.empty() ? reason : crowding);
    return false;
}

// Stops at the first level that fails; files written before that stay on disk.
bool generate_levels(const std::string& dir) {
    for (const EpisodePlan& episode : level_plans()) {
        // An episode without a directory name has its files put straight into levs/, the others go
        // one directory deeper.
        std::string base =
            dir + "/levs/" + (episode.directory.empty() ? "" : episode.directory + "/");
        for (const LevelPlan& plan : episode.levels)
            if (!write_level(base + plan.file, plan)) return false;
    }
    return true;
}
