// The rear gunner's weapons and the trainer, written as mods write them: CRLF, "rem" lines, the guns added to the
// gunner's own PlayerControlObject so that they belong to its seat.
#include "gamemaker/demo_air_gunner.h"

namespace gamemaker {
namespace {

// The first block reopens Stuka_RearGunner instead of creating it, so that template must exist
// before this text runs. Each setPosition belongs to the addTemplate line just before it, so the
// two must stay together. All three guns fire Stuka_RearBullet; the speed sits on the gun, which
// is how one projectile flies at 300, 120 and 25 m/s. Those numbers repeat the header's
// DEMO_REAR_GUN_SPEED, DEMO_REAR_FLARE_SPEED and DEMO_TRAINER_GUN_SPEED, and no code ties them
// together. The trainer borrows the body, cockpit, seat and entry points, which this text does not
// create.
constexpr std::string_view REAR_GUNS =
    "rem *** the Stuka's rear gunner: a machine gun and a flare gun ***\r\n"
    "ObjectTemplate.active Stuka_RearGunner\r\n"
    "ObjectTemplate.addTemplate Stuka_RearMG\r\n"
    "ObjectTemplate.setPosition 0/0.4/0.6\r\n"
    "ObjectTemplate.addTemplate Stuka_RearFlare\r\n"
    "ObjectTemplate.setPosition 0/0.4/0.6\r\n"
    "\r\n"
    "ObjectTemplate.create FireArms Stuka_RearMG\r\n"
    "ObjectTemplate.setProjectileTemplate Stuka_RearBullet\r\n"
    "ObjectTemplate.magSize 60\r\n"
    "ObjectTemplate.numOfMag -1\r\n"
    "ObjectTemplate.roundOfFire 12\r\n"
    "ObjectTemplate.reloadTime 3\r\n"
    "ObjectTemplate.autoReload 1\r\n"
    "ObjectTemplate.velocity 300\r\n"
    "ObjectTemplate.create FireArms Stuka_RearFlare\r\n"
    "ObjectTemplate.setInputFire c_PIAltFire\r\n"
    "ObjectTemplate.setProjectileTemplate Stuka_RearBullet\r\n"
    "ObjectTemplate.magSize 4\r\n"
    "ObjectTemplate.numOfMag 2\r\n"
    "ObjectTemplate.roundOfFire 1\r\n"
    "ObjectTemplate.velocity 120\r\n"
    "ObjectTemplate.create Projectile Stuka_RearBullet\r\n"
    "ObjectTemplate.setMinDamage 12\r\n"
    "\r\n"
    "rem *** the trainer: the gunner's seat with a gun too slow for aircraft ***\r\n"
    "ObjectTemplate.create PlayerControlObject Stuka_Trainer\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCAir\r\n"
    "ObjectTemplate.addTemplate Spitfire_Body\r\n"
    "ObjectTemplate.addTemplate Stuka_Cockpit\r\n"
    "ObjectTemplate.setPosition 0/1.2/0\r\n"
    "ObjectTemplate.addTemplate Stuka_Entry\r\n"
    "ObjectTemplate.setPosition -1/1/0\r\n"
    "ObjectTemplate.addTemplate Stuka_TrainerGunner\r\n"
    "ObjectTemplate.setPosition 0/1.2/-1.2\r\n"
    "ObjectTemplate.setRotation 180/0/0\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 180\r\n"
    "ObjectTemplate.maxhitpoints 180\r\n"
    "ObjectTemplate.create PlayerControlObject Stuka_TrainerGunner\r\n"
    "ObjectTemplate.addTemplate Stuka_GunnerSeat\r\n"
    "ObjectTemplate.addTemplate Stuka_GunnerEntry\r\n"
    "ObjectTemplate.setPosition 1/-0.2/0\r\n"
    "ObjectTemplate.addTemplate Stuka_TrainerGun\r\n"
    "ObjectTemplate.setPosition 0/0.4/0.6\r\n"
    "ObjectTemplate.create FireArms Stuka_TrainerGun\r\n"
    "ObjectTemplate.setProjectileTemplate Stuka_RearBullet\r\n"
    "ObjectTemplate.magSize 60\r\n"
    "ObjectTemplate.numOfMag -1\r\n"
    "ObjectTemplate.velocity 25\r\n";

}  // namespace

// Puts the guns into the objects archive as one more script in the Stuka's folder. The name
// Weapons.con sorts after Objects.con, which matters because the text reopens a template that has
// to be there already.
void add_demo_air_gunner(ModLayout& mod) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  archive_in(mod, "objects.rfa", fast).files.push_back(text_file("objects/vehicles/Air/Stuka/Weapons.con", REAR_GUNS));
}

}  // namespace gamemaker
