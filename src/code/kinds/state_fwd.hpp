#pragma once
// The state machine's names, for headers that hold states without entering them
// (code/kinds/state_machine.hpp has the classes).
namespace game {

class StateBase;
template <class... Args>
class StateOf;
using State = StateOf<>;  // a state that takes no arguments
class StateMachine;

}  // namespace game
