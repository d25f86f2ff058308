// The demo vehicles' physics scripts. Each reopens the vehicle built by its objects script; file names sort after
// "objects.con", so the game runs them later.
#include "gamemaker/demo_physics.h"

#include <string>
#include <vector>

namespace gamemaker {
namespace {

// Turns one of the script texts into an archive entry. The path is taken by value and moved into
// the name, so the temporary string built from a literal at each call is not copied again. The
// text is a view of a literal and the entry gets bytes of its own, so nothing in the archive
// refers back to the constants.
RfaFile script(std::string path, std::string_view text) {
  // The bytes go in exactly as written: the CRLF pairs stay and no closing zero is added, because
  // a view leaves out the literal's terminator. Fields of the entry not named here keep their
  // defaults.
  return RfaFile{.name = std::move(path), .data = base::Bytes(text.begin(), text.end())};
}

// The car engine runs on the throttle (its roll axis); the front axle below it steers by input number 0, the yaw.
// Four sprung wheels hang below the engine: the rear pair driven by it, the front pair on the steering axle
// rolling freely while somebody drives and holding the jeep still once he has left.
constexpr std::string_view JEEP_PHYSICS =
    "rem *** Willys: drive train ***\r\n"
    "ObjectTemplate.active Willys_Engine\r\n"
    "ObjectTemplate.setEngineType c_ETCar\r\n"
    "ObjectTemplate.setMinRotation 0/0/-1\r\n"
    "ObjectTemplate.setMaxRotation 2000/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 0/0/1\r\n"
    "ObjectTemplate.setAcceleration 0/0/2\r\n"
    "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.torque 40\r\n"
    "ObjectTemplate.setDifferential 6\r\n"
    "ObjectTemplate.gearUp 0.8\r\n"
    "ObjectTemplate.setGearDown 0.25\r\n"
    "ObjectTemplate.addTemplate Willys_FrontAxle\r\n"
    "ObjectTemplate.setPosition 0/-0.1/0.1\r\n"
    "ObjectTemplate.addTemplate Willys_WheelRL\r\n"
    "ObjectTemplate.setPosition -0.75/-0.35/-2.6\r\n"
    "ObjectTemplate.addTemplate Willys_WheelRR\r\n"
    "ObjectTemplate.setPosition 0.75/-0.35/-2.6\r\n"
    "\r\n"
    "ObjectTemplate.create RotationalBundle Willys_FrontAxle\r\n"
    "ObjectTemplate.setMinRotation -30/0/0\r\n"
    "ObjectTemplate.maxRotation 30/0/0\r\n"
    "ObjectTemplate.setMaxSpeed 60/0/0\r\n"
    "ObjectTemplate.acceleration 600/0/0\r\n"
    "ObjectTemplate.inputToYaw 0\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.addTemplate Willys_WheelFL\r\n"
    "ObjectTemplate.setPosition -0.75/-0.25/-0.1\r\n"
    "ObjectTemplate.addTemplate Willys_WheelFR\r\n"
    "ObjectTemplate.setPosition 0.75/-0.25/-0.1\r\n"
    "\r\n"
    "rem --- wheels ---\r\n"
    "ObjectTemplate.create Spring Willys_WheelFL\r\n"
    "ObjectTemplate.geometry Willys_Wheel_M\r\n"
    "ObjectTemplate.setHasCollisionPhysics 1\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.grip c_PGFRollGripWhenOccupied\r\n"
    "ObjectTemplate.setStrength 30\r\n"
    "ObjectTemplate.setDamping 4\r\n"
    "ObjectTemplate.create Spring Willys_WheelFR\r\n"
    "ObjectTemplate.geometry Willys_Wheel_M\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.hasMobilePhysics 1\r\n"
    "ObjectTemplate.grip C_PGFROLLGRIPWHENOCCUPIED\r\n"
    "ObjectTemplate.strength 30\r\n"
    "ObjectTemplate.damping 4   \r\n"
    "ObjectTemplate.create Spring Willys_WheelRL\r\n"
    "ObjectTemplate.geometry Willys_Wheel_M\r\n"
    "ObjectTemplate.setHasCollisionPhysics 1\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.grip c_PGFEngineGrip\r\n"
    "ObjectTemplate.setStrength 30\r\n"
    "ObjectTemplate.setDamping 4\r\n"
    "ObjectTemplate.create Spring Willys_WheelRR\r\n"
    "ObjectTemplate.geometry Willys_Wheel_M\r\n"
    "ObjectTemplate.setHasCollisionPhysics 1\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.grip c_PGFEngineGrip\r\n"
    "ObjectTemplate.setStrength 30\r\n"
    "ObjectTemplate.setDamping 4\r\n"
    "GeometryTemplate.create StandardMesh Willys_Wheel_M\r\n"
    "GeometryTemplate.file vehicles/Willys_Wheel\r\n";

// Tracks engine by name, the turret turned by the mouse with the gunner's camera on it.
constexpr std::string_view TANK_PHYSICS =
    "rem *** PanzerIV: engine, turret and sight ***\r\n"
    "ObjectTemplate.active PanzerIV\r\n"
    "ObjectTemplate.addTemplate PanzerIV_Engine\r\n"
    "ObjectTemplate.setPosition 0/1/-2\r\n"
    "ObjectTemplate.create Engine PanzerIV_Engine\r\n"
    "ObjectTemplate.setEngineType c_ETTank\r\n"
    "ObjectTemplate.minRotation 0/0/-1\r\n"
    "ObjectTemplate.maxRotation 0/0/1\r\n"
    "ObjectTemplate.maxSpeed 0/0/1\r\n"
    "ObjectTemplate.setAcceleration 0/0/1.5\r\n"
    "ObjectTemplate.inputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.setTorque 120\r\n"
    "ObjectTemplate.setNumberOfGears 3\r\n"
    "ObjectTemplate.heatIncrement 0.002\r\n"
    "ObjectTemplate.coolingFactor 0.001\r\n"
    "\r\n"
    "ObjectTemplate.active PanzerIV_Turret\r\n"
    "ObjectTemplate.addTemplate PanzerIV_TurretRing\r\n"
    "ObjectTemplate.create RotationalBundle PanzerIV_TurretRing\r\n"
    "ObjectTemplate.setMaxSpeed 40/0/0\r\n"
    "ObjectTemplate.setAcceleration 200/0/0\r\n"
    "ObjectTemplate.setInputToYaw C_PIMOUSELOOKX\r\n"
    "ObjectTemplate.addTemplate PanzerIV_Sight\r\n"
    "ObjectTemplate.setPosition 0/0.6/0.4\r\n"
    "ObjectTemplate.create Camera PanzerIV_Sight\r\n"
    "ObjectTemplate.minRotation -60/-10/0\r\n"
    "ObjectTemplate.maxRotation 60/20/0\r\n"
    "ObjectTemplate.maxSpeed 90/45/0\r\n"
    "ObjectTemplate.acceleration 900/450/0\r\n"
    "ObjectTemplate.inputToYaw 6\r\n"
    "ObjectTemplate.inputToPitch c_PICameraY\r\n"
    "ObjectTemplate.setToggleMouseLook 1\r\n";

// Ship engine by number (9); the float sits in the hull, so the hull's box, drag and mass carry it.
constexpr std::string_view BOAT_PHYSICS =
    "rem *** PT boat: screw and hull float ***\r\n"
    "ObjectTemplate.active PTBoat\r\n"
    "ObjectTemplate.addTemplate PTBoat_Screw\r\n"
    "ObjectTemplate.setPosition 0/0.2/-10\r\n"
    "ObjectTemplate.create Engine PTBoat_Screw\r\n"
    "ObjectTemplate.engineType 9\r\n"
    "ObjectTemplate.minRotation 0/0/-0.5\r\n"
    "ObjectTemplate.maxRotation 0/0/1\r\n"
    "ObjectTemplate.maxSpeed 0/0/1\r\n"
    "ObjectTemplate.acceleration 0/0/0.8\r\n"
    "ObjectTemplate.inputToRoll 3\r\n"
    "ObjectTemplate.setDifferential 6\r\n"
    "ObjectTemplate.noPropellerEffectAtSpeed 30\r\n"
    "\r\n"
    "ObjectTemplate.active PTBoat_Hull\r\n"
    "ObjectTemplate.setMass 100\r\n"
    "ObjectTemplate.drag 0.002\r\n"
    "ObjectTemplate.addTemplate PTBoat_HullFloat\r\n"
    "ObjectTemplate.create FloatingBundle PTBoat_HullFloat\r\n"
    "ObjectTemplate.setHullHeight 1\r\n"
    "ObjectTemplate.floatMaxLift 20\r\n"
    "ObjectTemplate.setFloatMinLift 20\r\n";

// A propeller on the thrust line (the old engine template stays a plain engine), two wings and a tail gear.
constexpr std::string_view PLANE_PHYSICS =
    "rem *** Spitfire: propeller, wings, gear ***\r\n"
    "ObjectTemplate.active Spitfire\r\n"
    "ObjectTemplate.addTemplate Spitfire_Propeller\r\n"
    "ObjectTemplate.setPosition 0/0/2.5\r\n"
    "ObjectTemplate.addTemplate Spitfire_TailGear\r\n"
    "ObjectTemplate.setPosition 0/0/-4\r\n"
    "ObjectTemplate.create Engine Spitfire_Propeller\r\n"
    "ObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setMaxRotation 3000/0/1\r\n"
    "ObjectTemplate.minRotation 0/0/0.1\r\n"
    "ObjectTemplate.setMaxSpeed 1000/0/1\r\n"
    "ObjectTemplate.setAcceleration 400/0/0.5\r\n"
    "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.setNoPropellerEffectAtSpeed 120\r\n"
    "ObjectTemplate.setDifferential 8\r\n"
    "ObjectTemplate.create LandingGear Spitfire_TailGear\r\n"
    "ObjectTemplate.setMaxRotation 0/90/0\r\n"
    "ObjectTemplate.setMaxSpeed 0/45/0\r\n"
    "ObjectTemplate.acceleration 0/90/0\r\n"
    "ObjectTemplate.gearUpHeight 15\r\n"
    "ObjectTemplate.setGearDownHeight 25\r\n"
    "\r\n"
    "ObjectTemplate.active Spitfire_LeftWing\r\n"
    "ObjectTemplate.setWingLift 5\r\n"
    "ObjectTemplate.flapLift 0.5\r\n"
    "ObjectTemplate.setMaxRotation 0/20/0\r\n"
    "ObjectTemplate.minRotation 0/-20/0\r\n"
    "ObjectTemplate.maxSpeed 0/60/0\r\n"
    "ObjectTemplate.setAcceleration 0/300/0\r\n"
    "ObjectTemplate.setInputToPitch c_PIPitch\r\n"
    "ObjectTemplate.automaticReset 1\r\n"
    "ObjectTemplate.active Spitfire_RightWing\r\n"
    "ObjectTemplate.wingLift 5\r\n"
    "ObjectTemplate.setFlapLift 0.5\r\n"
    "ObjectTemplate.maxRotation 0/20/0\r\n"
    "ObjectTemplate.setMinRotation 0/-20/0\r\n"
    "ObjectTemplate.setMaxSpeed 0/60/0\r\n"
    "ObjectTemplate.acceleration 0/300/0\r\n"
    "ObjectTemplate.inputToPitch 1\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n";

}  // namespace

// Appends four entries and leaves those already in the list as they are. No check is made for a
// path that is already present, so a second call on the same list would add the four again. The
// list may move its storage as it grows, so a caller must not keep references or iterators to its
// elements across this call. The run order rests on "physics" sorting after "objects", which holds
// when case is ignored; by raw bytes a capital P comes before a small o.
void add_demo_vehicle_physics(std::vector<RfaFile>& objects) {
  // Reopens Willys_Engine, so the objects script must have made that template. Offsets count from
  // the parent: the axle at 0/-0.1/0.1 plus the left front wheel's -0.75/-0.25/-0.1 puts that
  // wheel at -0.75/-0.35/0 from the engine. The left rear one, hung on the engine directly, is at
  // -0.75/-0.35/-2.6, so with the axle straight all wheels hang level and the wheelbase is 2.6.
  // Moving the axle shifts both front wheels. The springs share strength 30 and damping 4 though
  // the spelling varies, so a change belongs in all four blocks.
  objects.push_back(script("objects/vehicles/land/Willys/Physics.con", JEEP_PHYSICS));
  // Reopens two templates, the tank itself for the engine and PanzerIV_Turret for the ring. The
  // order of lines matters: a position line belongs to the child added just before it, and a
  // "create" makes the new template the one that later lines set, so the sight has to be added to
  // the ring before the camera is created. As a child of the ring the sight turns with it, and its
  // own yaw of 60 either way and pitch of -10 to 20 come on top. The ring is given no rotation
  // limits here.
  objects.push_back(script("objects/vehicles/land/PanzerIV/physics.con", TANK_PHYSICS));
  // The screw goes on PTBoat and the float on PTBoat_Hull, so both must already exist. The script
  // is plain text that takes nothing from the header: "setHullHeight 1" repeats
  // DEMO_BOAT_HULL_HEIGHT and the float's name repeats DEMO_BOAT_HULL_FLOAT, and a change to
  // either has to be made in both places. The screw's roll runs from -0.5 to 1, which leaves
  // astern half the range of ahead.
  objects.push_back(script("objects/Vehicles/Sea/PTBoat/Physics.con", BOAT_PHYSICS));
  // The propeller's name is spelled out in the text and must stay equal to DEMO_PLANE_PROPELLER.
  // Its roll runs from 0.1 to 1, so unlike the other three engines it has no negative range. The
  // wings hold the same values under different spellings (lift 5, flap lift 0.5, pitch 20 either
  // way, speed 60, acceleration 300), one bound to pitch by name and the other by number. Change
  // them together, or the two sides of the plane will no longer match.
  objects.push_back(script("objects/vehicles/Air/Spitfire/Physics.con", PLANE_PHYSICS));
}

}  // namespace gamemaker
