// The demo weapons and kits, written as mods write them: one objects.con per weapon, CRLF, mixed case, the odd
// tab and trailing blank, the projectiles beside the weapon that fires them, and the plane's guns added to the
// plane from a file of their own.
#include "gamemaker/demo_weapons.h"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "gamemaker/animation_states.h"
#include "gamemaker/game_folder.h"

namespace gamemaker {
namespace {

constexpr std::string_view RIFLE =
    "rem *** K98_Scoped: a tracer every fourth round, spread from moving and turning ***\r\n"
    "ObjectTemplate.create HandFireArms K98_Scoped\r\n"
    "ObjectTemplate.itemIndex 3\r\n"
    "ObjectTemplate.setProjectileTemplate K98_Bullet\r\n"
    "ObjectTemplate.setTracerTemplate K98_Tracer CRD_UNIFORM/4/4/0\r\n"
    "ObjectTemplate.velocity 750\r\n"
    "ObjectTemplate.magSize 5\r\n"
    "ObjectTemplate.numOfMag 6\r\n"
    "ObjectTemplate.roundOfFire 0.8\r\n"
    "ObjectTemplate.reloadTime 2.4\r\n"
    "ObjectTemplate.timeToNotAllowChange 0.9\r\n"
    "ObjectTemplate.zoomFov 0.25\r\n"
    "ObjectTemplate.setFireDev 4 2 0.1\r\n"
    "ObjectTemplate.setMinDev 0.05\r\n"
    "ObjectTemplate.setTurnDev 3 0.2 0.2 0.05\r\n"
    "ObjectTemplate.setSpeedDev 2 0.1 0.1 0.02\r\n"
    "ObjectTemplate.setMiscDev 2 0.5 0.1\r\n"
    "ObjectTemplate.setDevMod 1 0.5 0.25\r\n"
    "ObjectTemplate.setHasRecoilForce 1\r\n"
    "ObjectTemplate.setRecoilForceUp CRD_UNIFORM/1.5/2.5/0\r\n"
    "ObjectTemplate.setRecoilForceLeftRight CRD_UNIFORM/-0.5/0.5/0\r\n"
    "ObjectTemplate.setGoBackOnRecoil 1\r\n"
    "ObjectTemplate.projectilePosition 0/0/0.8\r\n"
    "\r\n"
    "ObjectTemplate.create Projectile K98_Tracer\r\n"
    "ObjectTemplate.setMinDamage 70\r\n";

// Side 2's scoped rifle: the K98's action and bullet (the handheld rifles share it), a little slower to cycle.
constexpr std::string_view US_RIFLE =
    "rem *** Springfield M1903 with its scope ***\r\n"
    "ObjectTemplate.create HandFireArms Springfield\r\n"
    "ObjectTemplate.itemIndex 3\r\n"
    "ObjectTemplate.setProjectileTemplate K98_Bullet\r\n"
    "ObjectTemplate.velocity 750\r\n"
    "ObjectTemplate.magSize 5\r\n"
    "ObjectTemplate.numOfMag 6\r\n"
    "ObjectTemplate.roundOfFire 0.75\r\n"
    "ObjectTemplate.reloadTime 2.6\r\n"
    "ObjectTemplate.timeToNotAllowChange 0.9\r\n"
    "ObjectTemplate.zoomFov 0.25\r\n"
    "ObjectTemplate.setFireDev 4 2 0.1\r\n"
    "ObjectTemplate.setMinDev 0.05\r\n"
    "ObjectTemplate.setHasRecoilForce 1\r\n"
    "ObjectTemplate.setRecoilForceUp CRD_UNIFORM/1.5/2.5/0\r\n"
    "ObjectTemplate.setRecoilForceLeftRight CRD_UNIFORM/-0.5/0.5/0\r\n"
    "ObjectTemplate.setGoBackOnRecoil 1\r\n"
    "ObjectTemplate.projectilePosition 0/0/0.8\r\n";

// Side 2's carbine: a light semi-automatic rifle for the rifleman's kit.
constexpr std::string_view US_CARBINE =
    "rem *** M1 Carbine ***\r\n"
    "ObjectTemplate.create HandFireArms M1_Carbine\r\n"
    "ObjectTemplate.itemIndex 3\r\n"
    "ObjectTemplate.setProjectileTemplate M1_Carbine_Bullet\r\n"
    "ObjectTemplate.fireOnce 1\r\n"
    "ObjectTemplate.magSize 15\r\n"
    "ObjectTemplate.numOfMag 5\r\n"
    "ObjectTemplate.roundOfFire 5\r\n"
    "ObjectTemplate.reloadTime 2\r\n"
    "ObjectTemplate.velocity 600\r\n"
    "ObjectTemplate.setHasRecoilForce 1\r\n"
    "ObjectTemplate.setRecoilForceUp CRD_UNIFORM/0.5/1/0\r\n"
    "ObjectTemplate.setRecoilForceLeftRight CRD_UNIFORM/-0.3/0.3/0\r\n"
    "ObjectTemplate.setGoBackOnRecoil 1\r\n"
    "ObjectTemplate.create Projectile M1_Carbine_Bullet\r\n"
    "ObjectTemplate.setMinDamage 40\r\n";

// The assault kits' sub-machine guns, in the main weapon's slot as the kits of real mods carry them. They take the
// place of the bare family guns of the same names, whose files they overwrite.
constexpr std::string_view MP40 =
    "rem *** MP40 ***\r\n"
    "ObjectTemplate.create HandFireArms MP40\r\n"
    "ObjectTemplate.itemIndex 3\r\n"
    "ObjectTemplate.setProjectileTemplate MP40Bullet\r\n"
    "ObjectTemplate.magSize 32\r\n"
    "ObjectTemplate.numOfMag 5\r\n"
    "ObjectTemplate.create Projectile MP40Bullet\r\n"
    "ObjectTemplate.setMinDamage 25\r\n";

constexpr std::string_view THOMPSON =
    "rem *** Thompson M1A1 ***\r\n"
    "ObjectTemplate.create HandFireArms Thompson\r\n"
    "ObjectTemplate.itemIndex 3\r\n"
    "ObjectTemplate.setProjectileTemplate ThompsonBullet\r\n"
    "ObjectTemplate.magSize 30\r\n"
    "ObjectTemplate.numOfMag 5\r\n"
    "ObjectTemplate.create Projectile ThompsonBullet\r\n"
    "ObjectTemplate.setMinDamage 25\r\n";

constexpr std::string_view PISTOL =
    "rem *** Walther P38 ***\r\n"
    "ObjectTemplate.create HandFireArms Walther\r\n"
    "ObjectTemplate.itemIndex 2\r\n"
    "ObjectTemplate.setProjectileTemplate Walther_Bullet\r\n"
    "ObjectTemplate.fireOnce 1\r\n"
    "ObjectTemplate.magSize 8\r\n"
    "ObjectTemplate.numOfMag 4\r\n"
    "ObjectTemplate.roundOfFire 6\r\n"
    "ObjectTemplate.reloadTime 1.5\r\n"
    "ObjectTemplate.velocity 280\r\n"
    "ObjectTemplate.setHasRecoilForce 1\r\n"
    "ObjectTemplate.setRecoilForceUp CRD_UNIFORM/0.5/1/0\r\n"
    "ObjectTemplate.setRecoilForceLeftRight CRD_UNIFORM/-0.2/0.2/0\r\n"
    "ObjectTemplate.setGoBackOnRecoil 0\r\n"
    "ObjectTemplate.create Projectile Walther_Bullet\r\n"
    "ObjectTemplate.setMinDamage 30\r\n";

constexpr std::string_view GRENADE =
    "rem *** StickGrenade: held longer, thrown farther ***\r\n"
    "ObjectTemplate.create HandFireArms StickGrenade\r\n"
    "ObjectTemplate.itemIndex 4\r\n"
    "ObjectTemplate.setProjectileTemplate StickGrenade_Projectile\r\n"
    "ObjectTemplate.velocityDependentOnHeat 1\r\n"
    "ObjectTemplate.heatAddWhenFire 0.1\r\n"
    "ObjectTemplate.velocity 25\r\n"
    "ObjectTemplate.magSize 1\r\n"
    "ObjectTemplate.numOfMag 4\r\n"
    "ObjectTemplate.reloadTime 0.8\r\n"
    "ObjectTemplate.cantSelectWhenNoAmmo 1\r\n"
    "ObjectTemplate.changeWeaponWhenNoAmmo 1\r\n"
    "ObjectTemplate.rotationalSpeed 0/0/8\r\n";

// The packs work by charge: "reloadTime" is what a tick gives back, "roundOfFire" what a press takes.
constexpr std::string_view PACKS =
    "rem *** the medic's and the engineer's packs ***\r\n"
    "ObjectTemplate.create HandFireArms Medpack\r\n"
    "ObjectTemplate.itemIndex 5\r\n"
    "ObjectTemplate.magType 1\r\n"
    "ObjectTemplate.magSize 100\r\n"
    "ObjectTemplate.numOfMag 1\r\n"
    "ObjectTemplate.reloadTime 1\r\n"
    "ObjectTemplate.roundOfFire 2\r\n"
    "\r\n"
    "ObjectTemplate.create HandFireArms RepairPack\r\n"
    "ObjectTemplate.itemIndex 5\r\n"
    "ObjectTemplate.magType 1\r\n"
    "ObjectTemplate.magSize 100\r\n"
    "ObjectTemplate.numOfMag 1\r\n"
    "ObjectTemplate.reloadTime 1\r\n"
    "ObjectTemplate.roundOfFire 2\r\n";

// Explosive packs and mines carry the ammunition codes (4 and 5) by which picked-up charges refill them. Each
// magazine holds one charge, and the next comes into the hand by itself, so a soldier lays them one after another.
constexpr std::string_view EXPLOSIVES =
    "rem *** explosive packs, their detonator and mines ***\r\n"
    "ObjectTemplate.create HandFireArms ExpPack\r\n"
    "ObjectTemplate.itemIndex 6\r\n"
    "ObjectTemplate.setProjectileTemplate ExpPackProjectile\r\n"
    "ObjectTemplate.ammoType 4\r\n"
    "ObjectTemplate.magSize 1\r\n"
    "ObjectTemplate.numOfMag 3\r\n"
    "ObjectTemplate.autoReload 1\r\n"
    "ObjectTemplate.velocity 3\r\n"
    "ObjectTemplate.reloadTime 1\r\n"
    "\r\n"
    "ObjectTemplate.create HandFireArms Detonator\r\n"
    "ObjectTemplate.itemIndex 11\r\n"
    "ObjectTemplate.magSize -1\r\n"
    "ObjectTemplate.numOfMag -1\r\n"
    "\r\n"
    "ObjectTemplate.create HandFireArms LandMine\r\n"
    "\tObjectTemplate.itemIndex 7\r\n"
    "\tObjectTemplate.setProjectileTemplate LandmineProjectile\r\n"
    "\tObjectTemplate.ammoType 5\r\n"
    "\tObjectTemplate.magSize 1\r\n"
    "\tObjectTemplate.numOfMag 4\r\n"
    "\tObjectTemplate.autoReload 1\r\n"
    "\trem laid at his feet, where it stays: no throw, and his own motion is not passed on\r\n"
    "\tObjectTemplate.velocity 0\r\n"
    "\tObjectTemplate.addRootSpeed 0\r\n"
    "\tObjectTemplate.projectilePosition 0/-1.5/0.6\r\n";

// The binoculars' strike: the tick makes the shell and finds where the aim meets the ground.
constexpr std::string_view BINOCULARS =
    "rem *** Binoculars: a scout calls the artillery where he looks ***\r\n"
    "ObjectTemplate.create HandFireArms Binoculars\r\n"
    "ObjectTemplate.itemIndex 8\r\n"
    "ObjectTemplate.magType 2\r\n"
    "ObjectTemplate.setProjectileTemplate Artillery_Shell\r\n"
    "ObjectTemplate.magSize -1\r\n"
    "ObjectTemplate.numOfMag -1\r\n"
    "ObjectTemplate.roundOfFire 0.2\r\n"
    "ObjectTemplate.zoomFov 0.2\r\n"
    "ObjectTemplate.velocity 100\r\n"
    "ObjectTemplate.create Projectile Artillery_Shell\r\n"
    "rem the mark hangs where the strike put it until the guns answer, and goes off when the next one is called\r\n"
    "ObjectTemplate.gravityModifier 0\r\n"
    "ObjectTemplate.timeToLive CRD_NONE/20/0\r\n"
    "ObjectTemplate.damageType 1\r\n"
    "ObjectTemplate.radius 15\r\n"
    "ObjectTemplate.setMinDamage 250\r\n";

// Four wing guns firing together; a blast takes one round of the belt however many guns fire.
constexpr std::string_view PLANE_GUNS =
    "rem *** the Spitfire's wing guns ***\r\n"
    "ObjectTemplate.active Spitfire\r\n"
    "ObjectTemplate.addTemplate Spitfire_Guns\r\n"
    "ObjectTemplate.setPosition 0/0.6/1\r\n"
    "\r\n"
    "ObjectTemplate.create FireArms Spitfire_Guns\r\n"
    "ObjectTemplate.setProjectileTemplate Spitfire_Bullet\r\n"
    "ObjectTemplate.addFireArmsPosition -2.4/0/0\r\n"
    "ObjectTemplate.addFireArmsPosition -1.8/0/0\r\n"
    "ObjectTemplate.addFireArmsPosition 1.8/0/0\r\n"
    "ObjectTemplate.addFireArmsPosition 2.4/0/0\r\n"
    "ObjectTemplate.setBlastAmmoCount 1\r\n"
    "ObjectTemplate.magSize 30\r\n"
    "ObjectTemplate.numOfMag -1\r\n"
    "ObjectTemplate.roundOfFire 15\r\n"
    "ObjectTemplate.reloadTime 3\r\n"
    "ObjectTemplate.autoReload 1\r\n"
    "ObjectTemplate.velocity 800\r\n"
    "ObjectTemplate.setFireDev 1 0.2 0.05\r\n"
    "ObjectTemplate.create Projectile Spitfire_Bullet\r\n"
    "ObjectTemplate.setMinDamage 15\r\n";

// Side 2's kits play side 1's roles index for index: assault, medic and scout here, the engineer with the drive,
// and a fifth kit of no special role like side 1's range kit.
constexpr std::string_view KITS =
    "rem *** the other kits ***\r\n"
    "ObjectTemplate.create Kit GermanMedic\r\n"
    "ObjectTemplate.addTemplate Walther\r\n"
    "ObjectTemplate.addTemplate Medpack\r\n"
    "ObjectTemplate.addTemplate StickGrenade\r\n"
    "ObjectTemplate.create Kit GermanScout\r\n"
    "ObjectTemplate.addTemplate K98_Scoped\r\n"
    "ObjectTemplate.addTemplate Walther\r\n"
    "ObjectTemplate.addTemplate Binoculars\r\n"
    "ObjectTemplate.create Kit GermanEngineer\r\n"
    "ObjectTemplate.addTemplate Walther\r\n"
    "ObjectTemplate.addTemplate RepairPack\r\n"
    "ObjectTemplate.addTemplate ExpPack\r\n"
    "ObjectTemplate.addTemplate Detonator\r\n"
    "ObjectTemplate.addTemplate LandMine\r\n"
    "ObjectTemplate.create Kit USAssault\r\n"
    "ObjectTemplate.addTemplate Thompson\r\n"
    "ObjectTemplate.addTemplate StickGrenade\r\n"
    "ObjectTemplate.create Kit USMedic\r\n"
    "ObjectTemplate.addTemplate Thompson\r\n"
    "ObjectTemplate.addTemplate Medpack\r\n"
    " \r\n"
    "ObjectTemplate.create Kit USScout\r\n"
    "ObjectTemplate.addTemplate Springfield\r\n"
    "ObjectTemplate.addTemplate Binoculars\r\n"
    "ObjectTemplate.create Kit USRifleman\r\n"
    "ObjectTemplate.addTemplate M1_Carbine\r\n"
    "ObjectTemplate.addTemplate StickGrenade\r\n";

// The raise of the assault kit's gun, standing and lying; once played the arms go back to aiming.
constexpr std::string_view RAISE_STATES =
    "rem *** raising the MP40 ***\r\n"
    "AnimationStateMachine.createState Ub_StandRaiseWeaponMP40\r\n"
    "AnimationStateMachine.addAnimation Animations/3P/Ub_Stand_Fire.baf 1 0\r\n"
    "AnimationStateMachine.addTransitionWhenDone Ub_StandAim\r\n"
    "AnimationStateMachine.createState Ub_LieRaiseWeaponMP40\r\n"
    "AnimationStateMachine.addAnimation Animations/3P/Ub_Stand_Fire.baf 1 0\r\n"
    "AnimationStateMachine.addTransitionWhenDone Ub_StandAim\r\n";

}  // namespace

void add_demo_weapons(ModLayout& base, std::string_view level) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  auto& objects = archive_in(base, "objects.rfa", fast).files;
  file_in(objects, "objects/handweapons/MP40/objects.con") = text_file("objects/handweapons/MP40/objects.con", MP40);
  file_in(objects, "objects/handweapons/Thompson/objects.con") =
      text_file("objects/handweapons/Thompson/objects.con", THOMPSON);
  objects.push_back(text_file("objects/HandWeapons/K98_Scoped/Objects.con", RIFLE));
  objects.push_back(text_file("objects/handweapons/Walther/objects.con", PISTOL));
  objects.push_back(text_file("objects/HandWeapons/Springfield/Objects.con", US_RIFLE));
  objects.push_back(text_file("objects/handweapons/M1_Carbine/objects.con", US_CARBINE));
  objects.push_back(text_file("objects/HandWeapons/StickGrenade/Objects.con", GRENADE));
  objects.push_back(text_file("objects/HandWeapons/Packs/Objects.con", PACKS));
  objects.push_back(text_file("objects/HandWeapons/Explosives/Objects.con", EXPLOSIVES));
  objects.push_back(text_file("objects/HandWeapons/Binoculars/objects.con", BINOCULARS));
  objects.push_back(text_file("objects/Kits/OtherKits.con", KITS));
  // Runs after the plane's own objects.con, which creates the plane it adds the guns to.
  objects.push_back(text_file("objects/vehicles/Air/Spitfire/Weapons.con", PLANE_GUNS));

  auto& animations = archive_in(base, "animations.rfa", RfaOptions{}).files;
  animations.push_back(text_file(std::string(DEMO_RAISE_STATES), RAISE_STATES));
  append_lines(file_in(animations, std::string(DEMO_ANIMATION_STATES)), "include Raise_States.inc\r\n");

  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  files.push_back(text_file(dir + "/Conquest/Kits.con",
                       "rem the kits beyond the conquest settings' own\r\n"
                       "game.setKit 1 2 GermanScout\r\n"
                       "game.setKit 1 3 GermanEngineer\r\n"
                       "game.setKit 2 4 USRifleman\r\n"));
  append_lines(file_in(files, dir + "/Conquest.con"), "run Conquest/Kits\r\n");
}

}  // namespace gamemaker
