// The demo projectiles' scripts, untidy as real mods are: CRLF, mixed case, a "set" prefix here and not there, a
// rem line left in, and values written as integers where floats are meant.
#include "gamemaker/demo_projectiles.h"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "gamemaker/game_folder.h"

namespace gamemaker {
namespace {

// Fills the names and the mine's fuse values into one script for five projectiles. The
// placeholders are numbered, so the order of the arguments is the contract: {2} is the rocket and
// also the stem of its engine's name, while {5} and {6} are the mine's distance and primer. The
// rocket's engine has the same lower and upper rotation, 0/0/40, which pins its roll at 40. A
// literal brace added to the text would have to be doubled.
std::string projectile_objects() {
  return fmt::format(
      "rem *** infantry projectiles ***\r\n"
      "ObjectTemplate.create Projectile {0}\r\n"
      "ObjectTemplate.material 30\r\n"
      "ObjectTemplate.minDamage 0.4\r\n"
      "ObjectTemplate.distToStartLoseDamage 150\r\n"
      "ObjectTemplate.distToMinDamage 400\r\n"
      "ObjectTemplate.timeToLive CRD_NONE/2/0\r\n"
      "\r\n"
      "rem the grenade rolls: it has a body, bounces, and goes off when its fuse has burnt\r\n"
      "ObjectTemplate.create Projectile {1}\r\n"
      "ObjectTemplate.geometry StickGrenade_m\r\n"
      "ObjectTemplate.setHasMobilePhysics 1\r\n"
      "ObjectTemplate.hasPointPhysics 0\r\n"
      "ObjectTemplate.mass 0.6\r\n"
      "ObjectTemplate.DieAfterColl 0\r\n"
      "ObjectTemplate.hasOnTimeEffect 1\r\n"
      "ObjectTemplate.timeToLive CRD_NONE/4.5/0\r\n"
      "ObjectTemplate.damageType 1\r\n"
      "ObjectTemplate.radius 8\r\n"
      "ObjectTemplate.material2 40\r\n"
      "GeometryTemplate.create StandardMesh StickGrenade_m\r\n"
      "GeometryTemplate.file weapons/stickgrenade\r\n"
      "\r\n"
      "ObjectTemplate.create Projectile {2}\r\n"
      "ObjectTemplate.addTemplate {2}_Engine\r\n"
      "ObjectTemplate.material 31\r\n"
      "ObjectTemplate.drag 0.2\r\n"
      "ObjectTemplate.mass 3\r\n"
      "ObjectTemplate.gravityModifier 0.3\r\n"
      "ObjectTemplate.hasCollisionEffect 1\r\n"
      "ObjectTemplate.damageType 1\r\n"
      "ObjectTemplate.radius 3\r\n"
      "ObjectTemplate.timeToLive CRD_UNIFORM/3/5\r\n"
      "ObjectTemplate.create Engine {2}_Engine\r\n"
      "ObjectTemplate.setEngineType c_ETRocket\r\n"
      "ObjectTemplate.setMinRotation 0/0/40\r\n"
      "ObjectTemplate.setMaxRotation 0/0/40\r\n"
      "ObjectTemplate.setMaxSpeed 0/0/40\r\n"
      "ObjectTemplate.setAcceleration 0/0/40\r\n"
      "ObjectTemplate.setTorque 20\r\n"
      "ObjectTemplate.setDifferential 40\r\n"
      "\r\n"
      "rem *** placed explosives ***\r\n"
      "ObjectTemplate.create Projectile {3}\r\n"
      "ObjectTemplate.isSticky 1\r\n"
      "ObjectTemplate.timeToLive CRD_NONE/600/0\r\n"
      "ObjectTemplate.damageType 1\r\n"
      "ObjectTemplate.radius 6\r\n"
      "ObjectTemplate.material2 41\r\n"
      "\r\n"
      "ObjectTemplate.create Projectile {4}\r\n"
      "ObjectTemplate.DieAfterColl 0\r\n"
      "ObjectTemplate.setGravityModifier 0\r\n"
      "ObjectTemplate.mass 0.5\r\n"
      "ObjectTemplate.timeToLive CRD_NONE/900/0\r\n"
      "ObjectTemplate.explodeNearEnemyDistance {5}\r\n"
      "ObjectTemplate.proximityFusePrimer {6}\r\n"
      "ObjectTemplate.damageType 1\r\n"
      "ObjectTemplate.radius 4\r\n"
      "ObjectTemplate.material2 42\r\n",
      DEMO_RIFLE_BULLET, DEMO_GRENADE_PROJECTILE, DEMO_ROCKET, DEMO_EXPPACK_PROJECTILE, DEMO_MINE_PROJECTILE, DEMO_MINE_FUSE_M, DEMO_MINE_PRIMER_S);
}

// Each "create" makes its template the one that later lines set. The crate's lines, ending with
// the one that adds the depot, must therefore stay above the depot's "create"; the radius of 5 and
// the supply rates below it belong to the depot, not to the crate.
std::string naval_and_air_objects() {
  return fmt::format(
      "rem *** the PT boat's torpedo: it runs on under water ***\r\n"
      "ObjectTemplate.create Projectile {0}\r\n"
      "ObjectTemplate.detonateOnWaterCollision 0\r\n"
      "ObjectTemplate.drag 0.05\r\n"
      "ObjectTemplate.mass 500\r\n"
      "ObjectTemplate.gravityModifier 0.2\r\n"
      "ObjectTemplate.hasCollisionEffect 1\r\n"
      "ObjectTemplate.damageType 4\r\n"
      "ObjectTemplate.radius 12\r\n"
      "ObjectTemplate.timeToLive CRD_NONE/30/0\r\n"
      "\r\n"
      "rem *** a crate dropped from a plane; its depot travels with it ***\r\n"
      "ObjectTemplate.create Projectile {1}\r\n"
      "ObjectTemplate.geometry SupplyCrate_m\r\n"
      "ObjectTemplate.setHasMobilePhysics 1\r\n"
      "ObjectTemplate.hasPointPhysics 0\r\n"
      "ObjectTemplate.mass 60\r\n"
      "ObjectTemplate.dieAfterColl 0\r\n"
      "ObjectTemplate.timeToLive CRD_NONE/120/0\r\n"
      "ObjectTemplate.addTemplate {2}\r\n"
      "ObjectTemplate.create SupplyDepot {2}\r\n"
      "ObjectTemplate.radius 5\r\n"
      "ObjectTemplate.setHealth 50 1 0\r\n"
      "ObjectTemplate.setAmmo 50 1 0\r\n"
      "ObjectTemplate.workOnSoldiers 1\r\n"
      "GeometryTemplate.create StandardMesh SupplyCrate_m\r\n"
      "GeometryTemplate.file misc/supplycrate\r\n",
      DEMO_TORPEDO, DEMO_CRATE_DROP, DEMO_CRATE_DEPOT);
}

// Builds a mesh file with one collision mesh and one render level, both made from the same box as
// the bounds, so what is seen and what is hit agree. The crate's box runs from 0 to 1.2 in height,
// which puts its origin on the underside; the grenade's runs from -0.05 to 0.05, with the origin
// at its centre.
std::vector<uint8_t> box_file(const Box& box) {
  sm::StandardMesh mesh{.version = 10, .bounds_min = box.min, .bounds_max = box.max};
  mesh.collision.push_back(box_mesh(box.min, box.max));
  mesh.lods.push_back(box_lod(box.min, box.max, "Weapons\\Olive"));
  return sm_bytes(mesh);
}

}  // namespace

// Adds to the two archives of the mod. The reference to the mesh list is used up before the second
// archive is asked for, so nothing here relies on it staying valid across that call.
void add_demo_projectiles(ModLayout& mod) {
  auto& meshes = archive_in(mod, "standardmesh.rfa", RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  // The script asks for "weapons/stickgrenade", which is this path without the leading folder and
  // extension. The two differ in case, so the link counts on names being matched without regard to
  // it.
  meshes.push_back(RfaFile{.name = "standardmesh/weapons/StickGrenade.sm", .data = box_file(DEMO_GRENADE_BOX)});
  meshes.push_back(RfaFile{.name = "standardmesh/Misc/SupplyCrate.sm", .data = box_file(DEMO_CRATE_DROP_BOX)});
  auto& objects = archive_in(mod, "objects.rfa", RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  objects.push_back(text_file("objects/weapons/Handheld/Projectiles/Objects.con", projectile_objects()));
  // The supply crate and its depot travel in this script too, although the folder is named for the
  // torpedo.
  objects.push_back(text_file("objects/Weapons/Naval/Torpedo/objects.con", naval_and_air_objects()));
}

}  // namespace gamemaker
