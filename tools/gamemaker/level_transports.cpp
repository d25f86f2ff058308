// The demo level's transports and the island's control point, written as mods write them: CRLF, "rem" lines, a
// helicopter (and, placed by no spawner, its gunship for one) and a dive bomber that reuse the demo aircraft's rotor, wings, propeller and gear, a jet that lifts
// off vertically and an airship with engines of their own, their extra seats as child PlayerControlObjects as the
// jeep's passenger is, and spawners placed as the level's others are.
#include "gamemaker/level_transports.h"

#include <string>

#include <fmt/format.h>

#include "gamemaker/demo_vehicles.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

namespace {

// In these scripts create opens a template and the lines after it set that template, while a
// setPosition or setRotation after addTemplate places the child just added, so line order carries
// meaning. The gunship borrows the transport's pilot seat, pilot entry, tail rotor and mesh by
// name, and a change to one of them changes both. Passenger offsets add up: the left seat at
// -0.5/1/-0.6 plus its door at -0.9/-0.2/0 puts the door at -1.4/0.8/-0.6, level with the pilot's
// entry and 0.3 m outside the body box. Flettner_282_Cyclic must be supplied by the mod's other
// object scripts.
constexpr std::string_view HELICOPTER_OBJECTS =
    "rem *** Sikorsky H-5: a pilot up front, two passengers behind ***\r\n"
    "ObjectTemplate.create PlayerControlObject Sikorsky_H5\r\n"
    "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCAir\r\n"
    "ObjectTemplate.geometry Sikorsky_H5_M\r\n"
    "ObjectTemplate.setMass 1200\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_PilotSeat\r\n"
    "ObjectTemplate.setPosition 0/1/1.2\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_PilotEntry\r\n"
    "ObjectTemplate.setPosition -1.4/0.8/1.2\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_LeftPassenger\r\n"
    "ObjectTemplate.setPosition -0.5/1/-0.6\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_RightPassenger\r\n"
    "ObjectTemplate.setPosition 0.5/1/-0.6\r\n"
    "ObjectTemplate.addTemplate Flettner_282_Cyclic\r\n"
    "ObjectTemplate.setPosition 0/2.8/0\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_TailRotor\r\n"
    "ObjectTemplate.setPosition 0/0/-4\r\n"
    "ObjectTemplate.setRotation -90/0/0\r\n"
    "ObjectTemplate.setSoldierExitLocation -1.7/0.2/1.2\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 160\r\n"
    "ObjectTemplate.maxhitpoints 160\r\n"
    "ObjectTemplate.create SeatObject Sikorsky_H5_PilotSeat\r\n"
    "ObjectTemplate.seatFlags c_seatshowfullbodysoldier\r\n"
    "ObjectTemplate.create EntryPoint Sikorsky_H5_PilotEntry\r\n"
    "ObjectTemplate.setEntryRadius 3\r\n"
    "\r\n"
    "rem *** Sikorsky H-5 gunship: the pilot alone, a machine gun in the nose on his trigger ***\r\n"
    "ObjectTemplate.create PlayerControlObject Sikorsky_H5_Gunship\r\n"
    "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCAir\r\n"
    "ObjectTemplate.geometry Sikorsky_H5_M\r\n"
    "ObjectTemplate.setMass 1200\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_PilotSeat\r\n"
    "ObjectTemplate.setPosition 0/1/1.2\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_PilotEntry\r\n"
    "ObjectTemplate.setPosition -1.4/0.8/1.2\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_NoseGun\r\n"
    "ObjectTemplate.setPosition 0/0.4/2.4\r\n"
    "ObjectTemplate.addTemplate Flettner_282_Cyclic\r\n"
    "ObjectTemplate.setPosition 0/2.8/0\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_TailRotor\r\n"
    "ObjectTemplate.setPosition 0/0/-4\r\n"
    "ObjectTemplate.setRotation -90/0/0\r\n"
    "ObjectTemplate.setSoldierExitLocation -1.7/0.2/1.2\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 160\r\n"
    "ObjectTemplate.maxhitpoints 160\r\n"
    "ObjectTemplate.create FireArms Sikorsky_H5_NoseGun\r\n"
    "ObjectTemplate.setProjectileTemplate Sikorsky_H5_NoseBullet\r\n"
    "ObjectTemplate.magSize 60\r\n"
    "ObjectTemplate.numOfMag -1\r\n"
    "ObjectTemplate.roundOfFire 12\r\n"
    "ObjectTemplate.reloadTime 3\r\n"
    "ObjectTemplate.autoReload 1\r\n"
    "ObjectTemplate.velocity 500\r\n"
    "ObjectTemplate.create Projectile Sikorsky_H5_NoseBullet\r\n"
    "ObjectTemplate.setMinDamage 12\r\n"
    "\r\n"
    "rem *** the tail rotor blows to the left, so the pedals swing the nose: right pedal, nose right ***\r\n"
    "ObjectTemplate.create Engine Sikorsky_H5_TailRotor\r\n"
    "ObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setMinRotation 0/0/-1\r\n"
    "ObjectTemplate.setMaxRotation 2000/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 1000/0/1\r\n"
    "ObjectTemplate.setAcceleration 400/0/5\r\n"
    "ObjectTemplate.setInputToRoll c_PIYaw\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.torque 10\r\n"
    "ObjectTemplate.setDifferential 3\r\n"
    "ObjectTemplate.setNoPropellerEffectAtSpeed 20\r\n"
    "\r\n"
    "rem *** the passengers sit in the cabin, one door each ***\r\n"
    "ObjectTemplate.create PlayerControlObject Sikorsky_H5_LeftPassenger\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_LeftSeat\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_LeftDoor\r\n"
    "ObjectTemplate.position -0.9/-0.2/0\r\n"
    "ObjectTemplate.setSoldierExitLocation -1.2/-0.8/0\r\n"
    "ObjectTemplate.create SeatObject Sikorsky_H5_LeftSeat\r\n"
    "ObjectTemplate.seatFlags c_seatshowfullbodysoldier\r\n"
    "ObjectTemplate.create EntryPoint Sikorsky_H5_LeftDoor\r\n"
    "ObjectTemplate.create PlayerControlObject Sikorsky_H5_RightPassenger\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_RightSeat\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_RightDoor\r\n"
    "ObjectTemplate.position 0.9/-0.2/0\r\n"
    "ObjectTemplate.setSoldierExitLocation 1.2/-0.8/0\r\n"
    "ObjectTemplate.create SeatObject Sikorsky_H5_RightSeat\r\n"
    "ObjectTemplate.seatFlags c_seatshowfullbodysoldier\r\n"
    "ObjectTemplate.create EntryPoint Sikorsky_H5_RightDoor\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Sikorsky_H5_M\r\n"
    "GeometryTemplate.file vehicles\\Sikorsky_H5\r\n";

// The Spitfire parts must already be among the mod's objects; only the seats and entries are
// created here. The gunner's object is turned 180 degrees, so its own offsets are mirrored: an
// entry at 1/-0.2/0 lands at -1/1/-1.2 on the plane, the same side as the pilot's entry at
// -1.2/0.5/-1. His exit 2.3 m above a seat 1.2 m up comes to 3.5 m, the same height as the
// pilot's. The rudder is a surface rolled by -90 degrees to stand upright.
constexpr std::string_view PLANE_OBJECTS =
    "rem *** Stuka: the pilot, and a gunner facing aft ***\r\n"
    "ObjectTemplate.create PlayerControlObject Stuka\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCAir\r\n"
    "ObjectTemplate.geometry Spitfire_Body_m\r\n"
    "ObjectTemplate.setMass 2500\r\n"
    "ObjectTemplate.drag 0.3\r\n"
    "ObjectTemplate.addTemplate Spitfire_Body\r\n"
    "ObjectTemplate.addTemplate Stuka_Cockpit\r\n"
    "ObjectTemplate.setPosition 0/1.2/0\r\n"
    "ObjectTemplate.addTemplate Stuka_Entry\r\n"
    "ObjectTemplate.setPosition -1.2/0.5/-1\r\n"
    "ObjectTemplate.addTemplate Stuka_RearGunner\r\n"
    "ObjectTemplate.setPosition 0/1.2/-1.2\r\n"
    "ObjectTemplate.setRotation 180/0/0\r\n"
    "ObjectTemplate.addTemplate Spitfire_LeftWing\r\n"
    "ObjectTemplate.setPosition -2.5/0.5/0\r\n"
    "ObjectTemplate.setRotation 0/0/-2\r\n"
    "ObjectTemplate.addTemplate Spitfire_RightWing\r\n"
    "ObjectTemplate.setPosition 2.5/0.5/0\r\n"
    "ObjectTemplate.setRotation 0/0/2\r\n"
    "ObjectTemplate.addTemplate Spitfire_Propeller\r\n"
    "ObjectTemplate.setPosition 0/0/2.5\r\n"
    "ObjectTemplate.addTemplate Spitfire_Elevator\r\n"
    "ObjectTemplate.setPosition 0/0.5/-4\r\n"
    "ObjectTemplate.addTemplate Spitfire_Rudder\r\n"
    "ObjectTemplate.setPosition 0/1/-4\r\n"
    "ObjectTemplate.setRotation 0/0/-90\r\n"
    "ObjectTemplate.addTemplate Spitfire_TailGear\r\n"
    "ObjectTemplate.setPosition 0/0/-4\r\n"
    "ObjectTemplate.setSoldierExitLocation 0/3.5/0\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 180\r\n"
    "ObjectTemplate.maxhitpoints 180\r\n"
    "ObjectTemplate.create SeatObject Stuka_Cockpit\r\n"
    "ObjectTemplate.seatFlags c_seatshowheadofsoldier\r\n"
    "ObjectTemplate.create EntryPoint Stuka_Entry\r\n"
    "ObjectTemplate.setEntryRadius 4\r\n"
    "ObjectTemplate.create PlayerControlObject Stuka_RearGunner\r\n"
    "ObjectTemplate.addTemplate Stuka_GunnerSeat\r\n"
    "ObjectTemplate.addTemplate Stuka_GunnerEntry\r\n"
    "ObjectTemplate.setPosition 1/-0.2/0\r\n"
    "ObjectTemplate.setSoldierExitLocation 0/2.3/0\r\n"
    "ObjectTemplate.create SeatObject Stuka_GunnerSeat\r\n"
    "ObjectTemplate.seatFlags c_seatshowheadofsoldier\r\n"
    "ObjectTemplate.create EntryPoint Stuka_GunnerEntry\r\n"
    "ObjectTemplate.setEntryRadius 4\r\n";

// Both engines read the throttle, so one lever gives forward thrust and lift together, and a
// minimum roll of 0 leaves neither any reverse. The lift jet is pitched by -90 to push upward and
// hangs under the nozzle bundle, not under the hull, which is what lets the stick tilt its thrust.
// At the full 20 degrees about 94 percent of the thrust still lifts and 34 percent pushes
// sideways, so widening the limits costs height in the hover. The body is the helicopter's mesh,
// and the cockpit and entry are used again by the Zeppelin.
constexpr std::string_view VTOL_OBJECTS =
    "rem *** Harrier: a jet with lift nozzles that carry it straight up on the throttle ***\r\n"
    "ObjectTemplate.create PlayerControlObject Harrier\r\n"
    "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCAir\r\n"
    "ObjectTemplate.geometry Sikorsky_H5_M\r\n"
    "ObjectTemplate.setMass 1200\r\n"
    "ObjectTemplate.addTemplate Harrier_Cockpit\r\n"
    "ObjectTemplate.setPosition 0/1.2/0.6\r\n"
    "ObjectTemplate.addTemplate Harrier_Entry\r\n"
    "ObjectTemplate.setPosition -1.4/0.8/0.6\r\n"
    "ObjectTemplate.addTemplate Spitfire_LeftWing\r\n"
    "ObjectTemplate.setPosition -2.5/0.5/0\r\n"
    "ObjectTemplate.addTemplate Spitfire_RightWing\r\n"
    "ObjectTemplate.setPosition 2.5/0.5/0\r\n"
    "ObjectTemplate.addTemplate Harrier_Jet\r\n"
    "ObjectTemplate.setPosition 0/0/2.5\r\n"
    "ObjectTemplate.addTemplate Spitfire_Elevator\r\n"
    "ObjectTemplate.setPosition 0/0.5/-4\r\n"
    "ObjectTemplate.addTemplate Spitfire_Rudder\r\n"
    "ObjectTemplate.setPosition 0/1/-4\r\n"
    "ObjectTemplate.setRotation 0/0/-90\r\n"
    "ObjectTemplate.addTemplate Harrier_LiftNozzles\r\n"
    "ObjectTemplate.setPosition 0/2.8/0\r\n"
    "ObjectTemplate.setSoldierExitLocation -1.7/0.2/0.6\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 160\r\n"
    "ObjectTemplate.maxhitpoints 160\r\n"
    "ObjectTemplate.create SeatObject Harrier_Cockpit\r\n"
    "ObjectTemplate.seatFlags c_seatshowheadofsoldier\r\n"
    "ObjectTemplate.create EntryPoint Harrier_Entry\r\n"
    "ObjectTemplate.setEntryRadius 3\r\n"
    "\r\n"
    "rem the main jet pushes only while the throttle is held: let go, and it idles\r\n"
    "ObjectTemplate.create Engine Harrier_Jet\r\n"
    "ObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setMinRotation 0/0/0\r\n"
    "ObjectTemplate.setMaxRotation 3000/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 1000/0/1\r\n"
    "ObjectTemplate.setAcceleration 400/0/3\r\n"
    "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.torque 60\r\n"
    "ObjectTemplate.setDifferential 0.5\r\n"
    "ObjectTemplate.setNoPropellerEffectAtSpeed 120\r\n"
    "rem the lift nozzles over the fuselage swivel with the stick, as the helicopter's cyclic tilts its rotor, so\r\n"
    "rem the stick trims the hover; the lift jet under them answers the throttle and idles when it is let go\r\n"
    "ObjectTemplate.create RotationalBundle Harrier_LiftNozzles\r\n"
    "ObjectTemplate.setMinRotation 0/-20/-20\r\n"
    "ObjectTemplate.setMaxRotation 0/20/20\r\n"
    "ObjectTemplate.setMaxSpeed 0/40/40\r\n"
    "ObjectTemplate.setAcceleration 0/200/-200\r\n"
    "ObjectTemplate.inputToPitch c_PIPitch\r\n"
    "ObjectTemplate.inputToRoll c_PIRoll\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.addTemplate Harrier_LiftJet\r\n"
    "ObjectTemplate.setRotation 0/-90/0\r\n"
    "ObjectTemplate.create Engine Harrier_LiftJet\r\n"
    "ObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setMinRotation 0/0/0\r\n"
    "ObjectTemplate.setMaxRotation 2000/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 1000/0/1\r\n"
    "ObjectTemplate.setAcceleration 400/0/3\r\n"
    "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.torque 90\r\n"
    "ObjectTemplate.setDifferential 5\r\n"
    "ObjectTemplate.setNoPropellerEffectAtSpeed 60\r\n";

// Stuka_Cockpit and Stuka_Entry come from PLANE_OBJECTS, so this script cannot stand without that
// one. Leaving out the rear gunner makes it a single-seater, and the rack hangs 0.6 m under the
// plane's origin. One magazine of 4 is the whole load, and a velocity of 0 gives a bomb no launch
// speed of its own. The minimum damage of 250 is above the 160 or 180 hitpoints of the other
// aircraft written here, but below the Zeppelin's 300.
constexpr std::string_view BOMBER_OBJECTS =
    "rem *** Stuka_Bomber: the dive bomber for one, its bombs dropped on the alternate trigger ***\r\n"
    "ObjectTemplate.create PlayerControlObject Stuka_Bomber\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCAir\r\n"
    "ObjectTemplate.geometry Spitfire_Body_m\r\n"
    "ObjectTemplate.setMass 2500\r\n"
    "ObjectTemplate.drag 0.3\r\n"
    "ObjectTemplate.addTemplate Spitfire_Body\r\n"
    "ObjectTemplate.addTemplate Stuka_Cockpit\r\n"
    "ObjectTemplate.setPosition 0/1.2/0\r\n"
    "ObjectTemplate.addTemplate Stuka_Entry\r\n"
    "ObjectTemplate.setPosition -1.2/0.5/-1\r\n"
    "ObjectTemplate.addTemplate Spitfire_LeftWing\r\n"
    "ObjectTemplate.setPosition -2.5/0.5/0\r\n"
    "ObjectTemplate.addTemplate Spitfire_RightWing\r\n"
    "ObjectTemplate.setPosition 2.5/0.5/0\r\n"
    "ObjectTemplate.addTemplate Spitfire_Propeller\r\n"
    "ObjectTemplate.setPosition 0/0/2.5\r\n"
    "ObjectTemplate.addTemplate Spitfire_Elevator\r\n"
    "ObjectTemplate.setPosition 0/0.5/-4\r\n"
    "ObjectTemplate.addTemplate Spitfire_Rudder\r\n"
    "ObjectTemplate.setPosition 0/1/-4\r\n"
    "ObjectTemplate.setRotation 0/0/-90\r\n"
    "ObjectTemplate.addTemplate Spitfire_TailGear\r\n"
    "ObjectTemplate.setPosition 0/0/-4\r\n"
    "ObjectTemplate.addTemplate Stuka_BombRack\r\n"
    "ObjectTemplate.setPosition 0/-0.6/0\r\n"
    "ObjectTemplate.setSoldierExitLocation 0/3.5/0\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 180\r\n"
    "ObjectTemplate.maxhitpoints 180\r\n"
    "ObjectTemplate.create FireArms Stuka_BombRack\r\n"
    "ObjectTemplate.setInputFire c_PIAltFire\r\n"
    "ObjectTemplate.setProjectileTemplate Stuka_Bomb\r\n"
    "ObjectTemplate.magSize 4\r\n"
    "ObjectTemplate.numOfMag 1\r\n"
    "ObjectTemplate.roundOfFire 60\r\n"
    "ObjectTemplate.velocity 0\r\n"
    "ObjectTemplate.create Projectile Stuka_Bomb\r\n"
    "ObjectTemplate.setMinDamage 250\r\n";

// Cockpit and entry are the Harrier's; the passengers, tail rotor and mesh are the helicopter's,
// so those two scripts must be present too. Equal minimum and maximum lift keep the gasbag's pull
// constant. The lift engine's negative roll acceleration makes a backward pull count as opening,
// and its minimum of 0 means pushing forward adds no downward thrust: the ship sinks by its own
// spare weight. The two steering rotors push opposite ways with force F at 4 m behind and 3 m
// ahead of the origin, so the sideways forces cancel while the turning moments add up to 7F.
constexpr std::string_view AIRSHIP_OBJECTS =
    "rem *** Zeppelin: a gasbag taller than any hull that all but floats it, a lift engine that makes up the rest,\r\n"
    "rem a pusher propeller, a steering rotor at each end, a fin, the pilot up front and two passengers below ***\r\n"
    "ObjectTemplate.create PlayerControlObject Zeppelin\r\n"
    "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCAir\r\n"
    "ObjectTemplate.geometry Sikorsky_H5_M\r\n"
    "ObjectTemplate.setMass 1200\r\n"
    "ObjectTemplate.addTemplate Harrier_Cockpit\r\n"
    "ObjectTemplate.setPosition 0/1.2/0.6\r\n"
    "ObjectTemplate.addTemplate Harrier_Entry\r\n"
    "ObjectTemplate.setPosition -1.4/0.8/0.6\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_LeftPassenger\r\n"
    "ObjectTemplate.setPosition -0.5/1/-0.6\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_RightPassenger\r\n"
    "ObjectTemplate.setPosition 0.5/1/-0.6\r\n"
    "ObjectTemplate.addTemplate Zeppelin_Gasbag\r\n"
    "ObjectTemplate.setPosition 0/3/0\r\n"
    "ObjectTemplate.addTemplate Zeppelin_LiftEngine\r\n"
    "ObjectTemplate.setPosition 0/2.8/0\r\n"
    "ObjectTemplate.setRotation 0/-90/0\r\n"
    "ObjectTemplate.addTemplate Zeppelin_Propeller\r\n"
    "ObjectTemplate.setPosition 0/0/-3.5\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_TailRotor\r\n"
    "ObjectTemplate.setPosition 0/0/-4\r\n"
    "ObjectTemplate.setRotation -90/0/0\r\n"
    "ObjectTemplate.addTemplate Sikorsky_H5_TailRotor\r\n"
    "ObjectTemplate.setPosition 0/0/3\r\n"
    "ObjectTemplate.setRotation 90/0/0\r\n"
    "ObjectTemplate.addTemplate Spitfire_Rudder\r\n"
    "ObjectTemplate.setPosition 0/1/-4\r\n"
    "ObjectTemplate.setRotation 0/0/-90\r\n"
    "ObjectTemplate.setSoldierExitLocation -1.7/0.2/0.6\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 300\r\n"
    "ObjectTemplate.maxhitpoints 300\r\n"
    "rem the gasbag carries a little more than half the ship's weight\r\n"
    "ObjectTemplate.create FloatingBundle Zeppelin_Gasbag\r\n"
    "ObjectTemplate.setHullHeight 2000\r\n"
    "ObjectTemplate.floatMaxLift 7.6\r\n"
    "ObjectTemplate.setFloatMinLift 7.6\r\n"
    "rem the lift engine rides the elevator: pull back and it opens up, let go and it idles\r\n"
    "ObjectTemplate.create Engine Zeppelin_LiftEngine\r\n"
    "ObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setMinRotation 0/0/0\r\n"
    "ObjectTemplate.setMaxRotation 2000/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 1000/0/1\r\n"
    "ObjectTemplate.setAcceleration 400/0/-3\r\n"
    "ObjectTemplate.setInputToRoll c_PIPitch\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.torque 90\r\n"
    "ObjectTemplate.setDifferential 4\r\n"
    "ObjectTemplate.setNoPropellerEffectAtSpeed 60\r\n"
    "rem the pusher propeller behind the gondola: its lever springs back when let go, and pulled back past idle\r\n"
    "rem it reverses to brake; the pedals work the helicopter's tail rotor at the stern and another at the bow,\r\n"
    "rem blowing the other way, so the pair turns the ship without pushing it aside\r\n"
    "ObjectTemplate.create Engine Zeppelin_Propeller\r\n"
    "ObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setMinRotation 0/0/-1\r\n"
    "ObjectTemplate.setMaxRotation 3000/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 1000/0/1\r\n"
    "ObjectTemplate.setAcceleration 400/0/3\r\n"
    "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.torque 60\r\n"
    "ObjectTemplate.setDifferential 2\r\n"
    "ObjectTemplate.setNoPropellerEffectAtSpeed 60\r\n";

// Builds the script of the island's control point. The level's name prefixes the template, and the
// same name must appear in both create lines for the placement to find it. The template is made on
// each run, but the object is placed only if the script is run with the argument host, which
// add_level_transports passes. No team is set, which leaves the point neutral.
std::string island_point(std::string_view level, const DemoTerrain& terrain) {
  // Positions are written as x/height/z. The 1 added to the terrain height stands the point a
  // metre above the ground, so ground at 40.25 m would give 41.25; the height is sampled at the
  // very coordinates that are written, and the two pairs must stay the same.
  return fmt::format(
      "rem *** the island's control point: nobody's at the start, taken by either side ***\r\n"
      "ObjectTemplate.create ControlPoint {0}_Cpoint_Island\r\n"
      "ObjectTemplate.radius {1}\r\n"
      "if v_arg1 == host\r\n"
      "  Object.create {0}_Cpoint_Island\r\n"
      "  Object.absolutePosition {2}/{3:.2f}/{4}\r\n"
      "endif\r\n",
      level, DEMO_ISLAND_FLAG_RADIUS_M, DEMO_ISLAND_FLAG_X_M,
      demo_height_m(terrain, DEMO_ISLAND_FLAG_X_M, DEMO_ISLAND_FLAG_Z_M) + 1, DEMO_ISLAND_FLAG_Z_M);
}

// Returns one script with the five spawner templates first and their placements after, since
// Object.create can only name a template that already exists. The terrain passed in must be the
// one the level is built with, or the spawners end up above or below its ground.
std::string transport_spawners(const DemoTerrain& terrain) {
  // The height is the caller's to give, unlike in the squads' rides, because the boat stands on
  // the water and not on the ground. The side comes last and defaults to 1, so only the Harrier's
  // call has to name it.
  const auto placed = [&](std::string_view name, double x, double y, double z, double yaw, std::string_view tag,
                          int team = 1) {
    // The arguments are numbered, not taken in order: the tag is {5} and the side {6}, although
    // the tag's line comes between the two that use the side. The side is written both as the
    // object spawner id and as the team, so the Harrier gets 2 in both places.
    return fmt::format(
        "Object.create {0}\r\nObject.absolutePosition {1}/{2:.2f}/{3}\r\nObject.rotation {4}/0/0\r\n"
        "Object.setOSId {6}\r\nObject.setName {5}\r\nobject.team {6}\r\n",
        name, x, y, z, yaw, tag, team);
  };
  // Slots 1 and 2 name the same vehicle in each spawner, so either side holding it gets the same
  // one. The boat waits between 30 and 45, the others a fixed delay. The four aircraft come from
  // add_demo_transports, while PTBoat must be among the mod's other objects.
  std::string s =
      "rem *** boats and aircraft to the island ***\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Boats_Shore\r\n"
      "ObjectTemplate.setObjectTemplate 1 PTBoat\r\n"
      "ObjectTemplate.setObjectTemplate 2 PTBoat\r\n"
      "ObjectTemplate.minSpawnDelay 30\r\n"
      "ObjectTemplate.maxSpawnDelay 45\r\n"
      "ObjectTemplate.team 1\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Helicopters_Base1\r\n"
      "ObjectTemplate.setObjectTemplate 1 Sikorsky_H5\r\n"
      "ObjectTemplate.setObjectTemplate 2 Sikorsky_H5\r\n"
      "ObjectTemplate.spawnDelay 60\r\n"
      "ObjectTemplate.team 1\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Planes_Base1\r\n"
      "ObjectTemplate.setObjectTemplate 1 Stuka\r\n"
      "ObjectTemplate.setObjectTemplate 2 Stuka\r\n"
      "ObjectTemplate.spawnDelay 60\r\n"
      "ObjectTemplate.team 1\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Airships_Base1\r\n"
      "ObjectTemplate.setObjectTemplate 1 Zeppelin\r\n"
      "ObjectTemplate.setObjectTemplate 2 Zeppelin\r\n"
      "ObjectTemplate.spawnDelay 90\r\n"
      "ObjectTemplate.team 1\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Harriers_Base2\r\n"
      "ObjectTemplate.setObjectTemplate 1 Harrier\r\n"
      "ObjectTemplate.setObjectTemplate 2 Harrier\r\n"
      "ObjectTemplate.spawnDelay 60\r\n"
      "ObjectTemplate.team 2\r\n"
      "\r\n";
  // The terrain height here would be the basin's floor under the water, so the boat is placed from
  // the water level instead, half a metre above it: a level of 20 gives 20.50.
  s += placed("Demo_Boats_Shore", DEMO_SHORE_BOAT_X_M, terrain.water_level + 0.5, DEMO_SHORE_BOAT_Z_M, 70,
              "Shore_Boats");
  // The aircraft stand on the ground, so x and z are passed twice, once to sample the height and
  // once as the position; change both together when moving one.
  s += placed("Demo_Helicopters_Base1", DEMO_HELICOPTER_X_M,
              demo_height_m(terrain, DEMO_HELICOPTER_X_M, DEMO_HELICOPTER_Z_M), DEMO_HELICOPTER_Z_M, 0,
              "Base1_Helicopters");
  // Yaw 90 turns the nose toward growing x. The spot is about 76 m from the helicopter's (30 m in
  // x, 70 m in z), which keeps the two apart when both are spawned.
  s += placed("Demo_Planes_Base1", DEMO_DIVE_BOMBER_X_M,
              demo_height_m(terrain, DEMO_DIVE_BOMBER_X_M, DEMO_DIVE_BOMBER_Z_M), DEMO_DIVE_BOMBER_Z_M, 90,
              "Base1_Planes");
  // The airship also starts on the ground: its gasbag lifts less than its weight, so it rests
  // there until the pilot opens the lift engine.
  s += placed("Demo_Airships_Base1", DEMO_AIRSHIP_X_M, demo_height_m(terrain, DEMO_AIRSHIP_X_M, DEMO_AIRSHIP_Z_M),
              DEMO_AIRSHIP_Z_M, 90, "Base1_Airships");
  // The one spawner of side 2, about 78 m from that side's squad cars (55 m on each axis). Yaw -90
  // points it toward falling x, back across the map.
  s += placed("Demo_Harriers_Base2", DEMO_HARRIER_X_M, demo_height_m(terrain, DEMO_HARRIER_X_M, DEMO_HARRIER_Z_M),
              DEMO_HARRIER_Z_M, -90, "Base2_Harriers", 2);
  return s;
}

}  // namespace

// Writes the vehicles that the level's spawners name, so a mod whose level gets
// add_level_transports needs this call as well. Entries are appended with no check for ones
// already there; call it once per mod, or the scripts and the mesh go in twice.
void add_demo_transports(ModLayout& mod) {
  // LZO1X-1 is the quick variant of the compressor: it trades some archive size for speed and does
  // not change the contents once unpacked.
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  auto& objects = archive_in(mod, "objects.rfa", fast).files;
  // The five scripts lean on each other's templates (the bomber on the Stuka, the airship on the
  // helicopter and the Harrier), so dropping one can break another. The gunship has no entry of
  // its own because it is part of the helicopter's script.
  objects.push_back(text_file("objects/vehicles/Air/Sikorsky_H5/Objects.con", HELICOPTER_OBJECTS));
  objects.push_back(text_file("objects/vehicles/Air/Stuka/Objects.con", PLANE_OBJECTS));
  objects.push_back(text_file("objects/vehicles/Air/Harrier/Objects.con", VTOL_OBJECTS));
  objects.push_back(text_file("objects/vehicles/Air/Stuka_Bomber/Objects.con", BOMBER_OBJECTS));
  objects.push_back(text_file("objects/vehicles/Air/Zeppelin/Objects.con", AIRSHIP_OBJECTS));
  // One box, 2.2 m wide, 2.6 m high and 6.4 m long, serves as bounds, collision shape and visible
  // body, so what is seen and what is hit agree. The mesh is shared by the helicopter, its
  // gunship, the Harrier and the Zeppelin; resizing it changes all four, while their seat, door
  // and exit offsets stay as written.
  sm::StandardMesh mesh{.version = 10, .bounds_min = SIKORSKY_BODY_BOX.min, .bounds_max = SIKORSKY_BODY_BOX.max};
  mesh.collision.push_back(box_mesh(SIKORSKY_BODY_BOX.min, SIKORSKY_BODY_BOX.max));
  mesh.lods.push_back(box_lod(SIKORSKY_BODY_BOX.min, SIKORSKY_BODY_BOX.max, "Vehicles\\Camo"));
  // The entry's path has to match the script's GeometryTemplate.file vehicles\Sikorsky_H5, with
  // the standardmesh folder in front and .sm behind. Rename one without the other and the four
  // vehicles lose their body.
  archive_in(mod, "standardmesh.rfa", fast)
      .files.push_back(RfaFile{.name = "standardmesh/vehicles/Sikorsky_H5.sm", .data = sm_bytes(mesh)});
}

// Each call appends two scripts and two run lines without looking for earlier ones, so a second
// call for the same level would place the point and the spawners twice.
void add_level_transports(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  // The level's folder inside the archive has the same path as the archive itself without its
  // ending: a level named Demo has its scripts under bf1942/levels/Demo/ in
  // bf1942/levels/Demo.rfa.
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  files.push_back(text_file(dir + "/Conquest/IslandPoint.con", island_point(level, terrain)));
  files.push_back(text_file(dir + "/Conquest/TransportSpawns.con", transport_spawners(terrain)));
  // Conquest.con is looked up only after both scripts are added, because adding entries may move
  // the ones already in the list and leave an earlier reference dangling. The word host reaches
  // IslandPoint as v_arg1, and without it the control point would be defined but not placed;
  // TransportSpawns tests no argument and gets none. Both lines end in CRLF, so text appended
  // later starts on a line of its own.
  append_lines(file_in(files, dir + "/Conquest.con"),
               "run Conquest/IslandPoint host\r\nrun Conquest/TransportSpawns\r\n");
}

}  // namespace gamemaker
