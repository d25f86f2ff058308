// The demo helicopter: a small two-seat rotorcraft whose main rotor is an engine pitched up, so its thrust axis
// points straight up; the collective is the throttle, the cyclic a bundle the pilot tilts. Written as mods write
// their aircraft: CRLF, "rem" lines, set-forms beside plain ones.
#include <string>

#include "gamemaker/demo_vehicles.h"

namespace gamemaker {
namespace {

// Adds a small helicopter to the demo mod as one script and one box-shaped mesh. The body carries
// seat, entry and cyclic, and the main rotor hangs from the cyclic rather than from the body. Its
// -90 pitch turns the engine's thrust axis upward, so when the cyclic tilts by up to 10 the thrust
// leans with it, and that is how the stick steers. The script also creates a second engine,
// Flettner_282_Rotor, which this body does not carry; it has less torque, a slower throttle and no
// automatic reset.
constexpr std::string_view HELICOPTER_OBJECTS =
    "rem *** Flettner Fl 282: rotor straight up ***\r\n"
    "ObjectTemplate.create PlayerControlObject Flettner_282\r\n"
    "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCAir\r\n"
    "ObjectTemplate.geometry Flettner_282_M\r\n"
    "ObjectTemplate.setMass 900\r\n"
    "ObjectTemplate.addTemplate Flettner_282_Seat\r\n"
    "ObjectTemplate.setPosition 0/1/0.6\r\n"
    "ObjectTemplate.addTemplate Flettner_282_Entry\r\n"
    "ObjectTemplate.setPosition -1.2/0.8/0.6\r\n"
    "ObjectTemplate.addTemplate Flettner_282_Cyclic\r\n"
    "ObjectTemplate.setPosition 0/2.4/0\r\n"
    "ObjectTemplate.setSoldierExitLocation -1.5/0.2/0.6\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 120\r\n"
    "ObjectTemplate.maxhitpoints 120\r\n"
    "ObjectTemplate.create SeatObject Flettner_282_Seat\r\n"
    "ObjectTemplate.seatFlags c_seatshowfullbodysoldier\r\n"
    "ObjectTemplate.create EntryPoint Flettner_282_Entry\r\n"
    "ObjectTemplate.setEntryRadius 3\r\n"
    "\r\n"
    "rem the cyclic tilts the rotor mast forward and aside: a right stick leans it right (the roll axis geared\r\n"
    "rem the other way round), so the rotor banks the helicopter right\r\n"
    "ObjectTemplate.create RotationalBundle Flettner_282_Cyclic\r\n"
    "ObjectTemplate.setMinRotation 0/-10/-10\r\n"
    "ObjectTemplate.setMaxRotation 0/10/10\r\n"
    "ObjectTemplate.setMaxSpeed 0/20/20\r\n"
    "ObjectTemplate.setAcceleration 0/100/-100\r\n"
    "ObjectTemplate.inputToPitch c_PIPitch\r\n"
    "ObjectTemplate.inputToRoll c_PIRoll\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.addTemplate Flettner_282_MainRotor\r\n"
    "ObjectTemplate.setRotation 0/-90/0\r\n"
    "rem the main rotor: the collective sets its pitch, which springs back when the lever is let go\r\n"
    "ObjectTemplate.create Engine Flettner_282_MainRotor\r\n"
    "ObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setMinRotation 0/0/0\r\n"
    "ObjectTemplate.setMaxRotation 2000/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 1000/0/1\r\n"
    "ObjectTemplate.setAcceleration 400/0/3\r\n"
    "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.torque 150\r\n"
    "ObjectTemplate.setDifferential 6\r\n"
    "ObjectTemplate.setNoPropellerEffectAtSpeed 60\r\n"
    "rem the lift engine the other aircraft borrow\r\n"
    "ObjectTemplate.create Engine Flettner_282_Rotor\r\n"
    "ObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setMinRotation 0/0/0\r\n"
    "ObjectTemplate.setMaxRotation 2000/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 1000/0/1\r\n"
    "ObjectTemplate.setAcceleration 400/0/0.8\r\n"
    "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.torque 90\r\n"
    "ObjectTemplate.setDifferential 4\r\n"
    "ObjectTemplate.setNoPropellerEffectAtSpeed 60\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Flettner_282_M\r\n"
    "GeometryTemplate.file vehicles\\Flettner_282\r\n";

}  // namespace

// Needs no level or terrain: it supplies the templates and the mesh, and places no helicopter in a
// level. The script goes to objects.rfa and the mesh to standardmesh.rfa, tied together by the
// mesh's path.
void add_demo_helicopter(ModLayout& mod) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  // The bytes are copied from the view's begin to its end, so the file holds the script text
  // without a closing null.
  archive_in(mod, "objects.rfa", fast).files.push_back(RfaFile{.name = "objects/vehicles/Air/Flettner_282/Objects.con",
                            .data = base::Bytes(HELICOPTER_OBJECTS.begin(), HELICOPTER_OBJECTS.end())});
  // One box serves as bounds, collision and visible shape. The rotor has no mesh of its own here,
  // so nothing of it can be seen or touched.
  sm::StandardMesh mesh{.version = 10, .bounds_min = FLETTNER_BODY_BOX.min, .bounds_max = FLETTNER_BODY_BOX.max};
  mesh.collision.push_back(box_mesh(FLETTNER_BODY_BOX.min, FLETTNER_BODY_BOX.max));
  mesh.lods.push_back(box_lod(FLETTNER_BODY_BOX.min, FLETTNER_BODY_BOX.max, "Vehicles\\Camo"));
  // The script asks for "vehicles\Flettner_282"; with "standardmesh/" in front, ".sm" behind and
  // the slash turned, that is this name. Change one and the other must follow.
  archive_in(mod, "standardmesh.rfa", fast).files.push_back(RfaFile{.name = "standardmesh/vehicles/Flettner_282.sm", .data = sm_bytes(mesh)});
}

}  // namespace gamemaker
