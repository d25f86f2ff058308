// The damage pass of the demo game: tweak scripts, the material script's damage lines and the two surfaces.
#include "gamemaker/demo_armour.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_house.h"
#include "gamemaker/soldier_anims.h"

namespace gamemaker {
namespace {

// The jeep burns out once critical and suffers lying on its roof; it rams hard.
constexpr std::string_view JEEP_TWEAKS =
    "rem *** Willys: damage pass ***\r\n"
    "ObjectTemplate.active Willys\r\n"
    "ObjectTemplate.hpLostWhileUpsideDown 5\r\n"
    "ObjectTemplate.damageMod 1.5\r\n"
    "ObjectTemplate.speedMod 0.08\r\n"
    "ObjectTemplate.angleMod 0.3\r\n"
    "ObjectTemplate.explosionMaterial 61\r\n";

// The tank's shell explodes where it lands; the hull floods when it drives too deep.
constexpr std::string_view TANK_TWEAKS =
    "rem *** PanzerIV: damage pass ***\r\n"
    "ObjectTemplate.active PanzerIV\r\n"
    "ObjectTemplate.HPLostWhileCriticalDamage 3\r\n"
    "ObjectTemplate.damageFromWater 1\r\n"
    "ObjectTemplate.waterDamageDelay 2\r\n"
    "ObjectTemplate.hpLostWhileDamageFromWater 25\r\n"
    "ObjectTemplate.deepWaterLevel 1.5\r\n"
    "ObjectTemplate.damageMod 3\r\n"
    "\r\n"
    "ObjectTemplate.active PanzerIV_Shell\r\n"
    "ObjectTemplate.material 60\r\n"
    "ObjectTemplate.damageType 1\r\n"
    "ObjectTemplate.hasCollisionEffect 1\r\n"
    "ObjectTemplate.radius 20\r\n"
    "ObjectTemplate.material2 61\r\n"
    "ObjectTemplate.forceOnExplosion 400\r\n"
    "ObjectTemplate.yModOnExplosion 0.5\r\n"
    "ObjectTemplate.timeToLive CRD_NONE/6/0\r\n";

// The boat sinks: deep water floods it once it lies 2 m under; its wreck stays on the sea bed.
constexpr std::string_view BOAT_TWEAKS =
    "rem *** PTBoat: damage pass ***\r\n"
    "ObjectTemplate.active PTBoat\r\n"
    "ObjectTemplate.criticalDamage 120\r\n"
    "ObjectTemplate.hpLostWhileCriticalDamage 4\r\n"
    "ObjectTemplate.damageFromDeepWater 1\r\n"
    "ObjectTemplate.deepWaterDamageDelay 1\r\n"
    "ObjectTemplate.hpLostWhileDamageFromDeepWater 50\r\n"
    "ObjectTemplate.deepWaterLevel -2\r\n"
    "ObjectTemplate.stayAsDestroyed 1\r\n";

// The plane breaks up lying on its back and in the water; its wreck burns out sooner.
constexpr std::string_view PLANE_TWEAKS =
    "rem *** Spitfire: damage pass ***\r\n"
    "ObjectTemplate.active Spitfire\r\n"
    "ObjectTemplate.hpLostWhileUpsideDown 10\r\n"
    "ObjectTemplate.damageFromWater 1\r\n"
    "ObjectTemplate.hpLostWhileDamageFromWater 75\r\n"
    "ObjectTemplate.timeToLiveAfterDeath 15\r\n";

// The lorry's burnt-out shell stays where it burnt; the crate comes back whole where it was smashed.
constexpr std::string_view TRUCK_TWEAKS =
    "rem *** Opel Blitz: damage pass ***\r\n"
    "ObjectTemplate.active Opel_Blitz\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 250\r\n"
    "ObjectTemplate.maxHitPoints 250\r\n"
    "ObjectTemplate.material 47\r\n"
    "ObjectTemplate.criticalDamage 50\r\n"
    "ObjectTemplate.hpLostWhileCriticalDamage 2\r\n"
    "ObjectTemplate.explosionRadius 8\r\n"
    "ObjectTemplate.explosionDamage 60\r\n"
    "ObjectTemplate.stayAsDestroyed 1\r\n";

// Reopens the crate that demo_contacts.cpp creates without armour, so this pass alone makes it
// breakable. Hit points and their maximum are both 30, which starts it undamaged. An
// explosionDamage of 0 keeps a breaking crate from hurting what stands near it, and
// resetWhenRemoved takes effect once the 10 s after its death are over.
constexpr std::string_view CRATE_TWEAKS =
    "rem *** wooden crate: damage pass ***\r\n"
    "ObjectTemplate.active Crate_Wood\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 30\r\n"
    "ObjectTemplate.maxHitPoints 30\r\n"
    "ObjectTemplate.explosionDamage 0\r\n"
    "ObjectTemplate.timeToLiveAfterDeath 10\r\n"
    "ObjectTemplate.resetWhenRemoved 1\r\n";

// The guns' bullets are of the bullet material, whose damage and attack group the material script gives.
std::string bullet_tweaks(std::initializer_list<std::string_view> bullets) {
  // The result is one rem line and then two lines for each bullet: {"k98_tracer"} gives
  // "ObjectTemplate.active k98_tracer" and "ObjectTemplate.material 62". The number is only a
  // link: MATERIAL_DAMAGE gives material 62 a damage of 12 and attack group 1, whose cells 1, 0.5
  // and 0.02 leave 12 against flesh, 6 against soft skin and 0.24 against armour. An empty list
  // would give the rem line alone.
  std::string out = "rem *** bullets: damage pass ***\r\n";
  for (std::string_view bullet : bullets) {
    out += fmt::format("ObjectTemplate.active {}\r\nObjectTemplate.material {}\r\n", bullet, BULLET_MATERIAL);
  }
  return out;
}

// Soldiers drown: 1.2 m under the surface they lose 10 hit points a second after 4 s. A hit hurts them fully
// whatever the angle between the shot and the bone it strikes.
std::string soldier_tweaks() {
  std::string out = "rem *** soldiers: damage pass ***\r\n";
  for (std::string_view soldier : {DEMO_SOLDIER_1, DEMO_SOLDIER_2}) {
    // Both soldiers get the same block, so the two sides stay equal. Material 20 is what
    // MATERIAL_DAMAGE puts into defence group 1: a bullet's 12 counts in full there, while the
    // shell's 45 is halved to 22.5. The number is written out in both texts and has to change in
    // both. The 0 for lying upside down keeps a soldier from losing hit points by his posture.
    out += fmt::format(
        "ObjectTemplate.active {}\r\n"
        "ObjectTemplate.damageFromDeepWater 1\r\n"
        "ObjectTemplate.deepWaterLevel -1.2\r\n"
        "ObjectTemplate.deepWaterDamageDelay 4\r\n"
        "ObjectTemplate.hpLostWhileDamageFromDeepWater 10\r\n"
        "ObjectTemplate.hpLostWhileUpsideDown 0\r\n"
        "ObjectTemplate.angleMod 1\r\n"
        "ObjectTemplate.material 20\r\n",
        soldier);
  }
  return out;
}

// Attack group 1 are bullets, 2 shells and blasts; defence group 1 is flesh, 2 soft skin, 3 armour.
constexpr std::string_view MATERIAL_DAMAGE =
    "\r\n"
    "rem -------------------------------------- damage\r\n"
    "MaterialManager.defaultDamageMod 1\r\n"
    "MaterialManager.attGroup 1\r\n"
    "MaterialManager.setCell 1 1\r\n"
    "MaterialManager.setCell 2 0.5\r\n"
    "MaterialManager.setCell 3 0.02\r\n"
    "MaterialManager.attGroup 2\r\n"
    "MaterialManager.defGroup 1\r\n"
    "MaterialManager.damageMod 0.5\r\n"
    "MaterialManager.setCell 2 1\r\n"
    "MaterialManager.setCell 3 0.6\r\n"
    "MaterialManager.material 20\r\n"
    "MaterialManager.materialDefGroup 1\r\n"
    "MaterialManager.material 37\r\n"
    "MaterialManager.materialFriction 0.6\r\n"
    "MaterialManager.materialElasticity 0\r\n"
    "MaterialManager.material 47\r\n"
    "MaterialManager.materialDefGroup 2\r\n"
    "MaterialManager.material 51\r\n"
    "MaterialManager.materialDefGroup 3\r\n"
    "MaterialManager.material 60\r\n"
    "MaterialManager.materialDamage 45\r\n"
    "MaterialManager.materialAttGroup 2\r\n"
    "MaterialManager.material 61\r\n"
    "MaterialManager.materialDamage 100\r\n"
    "MaterialManager.materialAttGroup 2\r\n"
    "MaterialManager.material 62\r\n"
    "MaterialManager.materialDamage 12\r\n"
    "MaterialManager.materialAttGroup 1\r\n"
    "MaterialManager.material 99\r\n"
    "MaterialManager.materialFriction 0.2\r\n"
    "MaterialManager.material 204\r\n"
    "MaterialManager.materialAttGroup 2\r\n"
    "MaterialManager.material 205\r\n"
    "MaterialManager.materialAttGroup 2\r\n";

// Unlike the tweak scripts, this one creates its templates. Their names must equal DEMO_HAYSTACK
// and DEMO_BOG, because the placements create objects by those constants, and the two file lines
// must match the mesh names added to standardmesh.rfa. Nothing here says which surface is soft and
// which is lethal: that comes from the material in each mesh's collision box.
constexpr std::string_view SURFACE_OBJECTS =
    "rem *** a haystack to land on and a bog that swallows what touches it ***\r\n"
    "ObjectTemplate.create SimpleObject Demo_Haystack\r\n"
    "ObjectTemplate.geometry Demo_Haystack_M\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.create SimpleObject Demo_Bog\r\n"
    "ObjectTemplate.geometry Demo_Bog_M\r\n"
    "ObjectTemplate.setHasCollisionPhysics 1\r\n"
    "GeometryTemplate.create StandardMesh Demo_Haystack_M\r\n"
    "GeometryTemplate.file Props\\Haystack\r\n"
    "GeometryTemplate.create StandardMesh Demo_Bog_M\r\n"
    "GeometryTemplate.file Props\\Bog\r\n";

// Builds bounds, collision and visible shape from the same box, so what is seen is also what is
// touched. The whole Box goes into the collision mesh because its material, 37 or 99, decides what
// a touch does; the visible level of detail needs only the corners and a texture.
std::vector<uint8_t> surface_mesh(const Box& box) {
  sm::StandardMesh mesh{.version = 10, .bounds_min = box.min, .bounds_max = box.max,
                        .collision = {boxes_mesh({box})}};
  mesh.lods.push_back(box_lod(box.min, box.max, "Props\\Surface"));
  return sm_bytes(mesh);
}

}  // namespace

// Works on four archives in turn: tweak scripts into objects.rfa, damage lines into game.rfa, the
// two surface meshes into standardmesh.rfa, and their placements into the level's own archive.
// Scripts and meshes are linked by names and material numbers only, so a renamed template or a
// changed number has to be followed through all of them. A tweak script has to lie in the same
// folder as the script it adds to, as its later place in the order comes from its file name.
void add_demo_armour(ModLayout& mod, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  auto& objects = archive_in(mod, "objects.rfa", fast).files;
  objects.push_back(text_file("objects/vehicles/land/Willys/Tweaks.con", JEEP_TWEAKS));
  objects.push_back(text_file("objects/vehicles/land/PanzerIV/tweaks.con", TANK_TWEAKS));
  objects.push_back(text_file("objects/Vehicles/Sea/PTBoat/Tweaks.con", BOAT_TWEAKS));
  objects.push_back(text_file("objects/vehicles/Air/Spitfire/Tweaks.con", PLANE_TWEAKS));
  // The lorry and the crate below get their Objects.con from demo_contacts.cpp, in these same
  // folders. The lorry's material 47 is also JEEP_MATERIAL, which that code gives to the faces of
  // its hull and axles.
  objects.push_back(text_file("objects/Vehicles/Land/Opel_Blitz/Tweaks.con", TRUCK_TWEAKS));
  objects.push_back(text_file("objects/Props/Crate_Wood/Tweaks.con", CRATE_TWEAKS));
  objects.push_back(text_file("objects/soldiers/Common/Tweaks.con", soldier_tweaks()));
  objects.push_back(text_file("objects/HandWeapons/K98_Scoped/Tweaks.con", bullet_tweaks({"k98_tracer"})));
  objects.push_back(text_file("objects/weapons/Handheld/Projectiles/Tweaks.con", bullet_tweaks({"K98_Bullet"})));
  objects.push_back(text_file("objects/handweapons/Walther/tweaks.con", bullet_tweaks({"Walther_Bullet"})));
  objects.push_back(text_file("objects/handweapons/MP40/Tweaks.con", bullet_tweaks({"MP40Bullet"})));
  objects.push_back(text_file("objects/handweapons/Thompson/Tweaks.con", bullet_tweaks({"ThompsonBullet"})));
  // The tank's folder already holds a tweaks.con from above, so its bullets need a file name of
  // their own.
  objects.push_back(text_file("objects/vehicles/land/PanzerIV/Tweaks_Guns.con",
                           bullet_tweaks({"PanzerIV_CoaxBullet", "PanzerIV_CoaxTracer"})));
  // The plane's folder has its Tweaks.con too. This name also sorts after a Weapons.con, as "."
  // comes before "_".
  objects.push_back(text_file("objects/vehicles/Air/Spitfire/Weapons_Tweaks.con", bullet_tweaks({"Spitfire_Bullet"})));
  objects.push_back(text_file("objects/Props/Surfaces/Objects.con", SURFACE_OBJECTS));

  RfaFile& materials = file_in(archive_in(mod, "bf1942/game.rfa", RfaOptions{.compression = RfaCompression::Lzo1x999}).files,
                               "bf1942/game/MaterialManagerSettings.con");
  // The lines are added at the end, so the materials already defined stay and these settings come
  // after them. The text opens with an empty line, which keeps its first rem line apart from a
  // last line that lacks a line break.
  materials.data.insert(materials.data.end(), MATERIAL_DAMAGE.begin(), MATERIAL_DAMAGE.end());

  auto& meshes = archive_in(mod, "standardmesh.rfa", fast).files;
  // The entry name is the script's "Props\Haystack" with the archive's folder in front and ".sm"
  // behind; the bog follows the same pattern.
  meshes.push_back(RfaFile{.name = "standardmesh/Props/Haystack.sm", .data = surface_mesh(HAYSTACK_BOX)});
  meshes.push_back(RfaFile{.name = "standardmesh/Props/Bog.sm", .data = surface_mesh(BOG_BOX)});

  std::string placement = "rem *** soft and lethal ground ***\r\n";
  // The two centres lie 30 m apart in x and each box is 6 m wide: the haystack covers 1227 to 1233
  // and the bog 1257 to 1263. That leaves 24 m between them, so a thing that meets one need not
  // touch the other.
  for (const DemoMeshPlacement& p : {DEMO_HAYSTACK_AT, DEMO_BOG_AT}) {
    placement += fmt::format("Object.create {}\r\nObject.absolutePosition {}/{:.2f}/{}\r\nObject.rotation {}/0/0\r\n",
                             p.template_name, p.x_m, placed_height_m(terrain, p), p.z_m, p.yaw_deg);
  }
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& level_files = archive_in(mod, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  level_files.push_back(RfaFile{.name = dir + "/StaticObjects/Surfaces.con",
                                .data = base::Bytes(placement.begin(), placement.end())});
  // The script is named by its path below the level folder, without ".con", and so has to match
  // the entry pushed just above.
  run_before_level_objects(level_files, dir, "StaticObjects/Surfaces");
}

}  // namespace gamemaker
