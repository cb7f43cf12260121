// Element kinds and mixins made through the factories: layer membership, groups, UI scale,
// physics objects, anim players, silent sounds, and the clean-up of a scene full of them.
#include <gtest/gtest.h>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/error.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/anim_player.hpp"
#include "code/kinds/box2d_world.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/touch_field.hpp"
#include "code/log.hpp"
#include "code/util/bit.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "support/kinds_fixture.hpp"

namespace {

// Makes elements through the factories in the fixture's environment, acts on them and reads back a
// position, a membership, a count or a log line. Nothing here advances by itself: tests about
// motion or threads step the engine by hand. A log check needs its eng::LogCapture alive before
// the call that writes the line. The last test loads by name a scene and a rig that a static
// initialiser puts into the shared registry, and compares counts of live elements before and
// after.
struct Kinds : testsupport::KindsFixture {};

TEST_F(Kinds, VisibilityIsLayerMembership) {
  auto layer = game::makeLayer(env());
  auto s = game::makeSprite(env());
  {
    eng::LogCapture log;
    // With no layer to join, the call only warns; it does not throw, and the sprite can still be
    // given a layer afterwards.
    s->setVisible(true);
    EXPECT_TRUE(log.contains("WARNING: setVisible was called before setLayer"));
  }
  s->setLayer(layer);
  EXPECT_TRUE(layer->contains(s.get()));
  s->setVisible(false);
  EXPECT_FALSE(layer->contains(s.get()));
  // isVisible gives an optional, so it is compared with false; EXPECT_FALSE would ask whether a
  // value is held and fail on a held false.
  EXPECT_EQ(s->isVisible(), false);
  // Put back on the layer first, so that cleanUp has a membership to remove.
  s->setVisible(true);
  s->cleanUp();
  EXPECT_FALSE(layer->contains(s.get()));
  // After clean-up the answer is empty, which is distinct from the false of a hidden sprite.
  EXPECT_FALSE(s->isVisible().has_value());
}

TEST_F(Kinds, GroupsPassOperationsToTheirChildren) {
  // Built with Element::make instead of the factory, so the test has to add it to the environment
  // itself.
  auto g = game::Element::make<game::Group>();
  env().add(g);
  auto a = game::makeSprite(env());
  auto b = game::makeSprite(env());
  a->setGroup(g);
  b->setGroup(g);
  a->setGroup(g);  // the same group: nothing
  EXPECT_EQ(g->children().size(), 2u);
  g->setLoc(10, 0);
  EXPECT_DOUBLE_EQ(a->getWorldLoc().x, 10);
  g->setPriority(7);
  EXPECT_EQ(a->priority(), 7);
  // Re-parenting leaves the group: the group's priority no longer reaches it.
  b->setParent(nullptr);
  EXPECT_EQ(b->getGroup(), nullptr);
  g->setPriority(3);
  EXPECT_EQ(a->priority(), 3);
  // b keeps the 7 it was given while still a child; leaving a group does not undo what the group
  // passed on.
  EXPECT_EQ(b->priority(), 7);
  // removeChild keeps the transform link.
  g->removeChild(a.get());
  EXPECT_DOUBLE_EQ(a->getWorldLoc().x, 10);
}

TEST_F(Kinds, UIObjectScalesPositionsAndScales) {
  auto s = game::makeSprite(env());
  s->setLoc(100, 50);
  s->decorateAsUIObject();
  // The fixture's UI scale is 1.5 across and 1.2 down, and decorating converts the position
  // already set: 100 x 1.5 = 150 and 50 x 1.2 = 60.
  EXPECT_DOUBLE_EQ(s->getLoc().x, 150);
  EXPECT_DOUBLE_EQ(s->getLoc().y, 60);
  s->setLoc(100, 50);
  // setLoc now takes design units while getLoc returns scaled ones, so the same 100 gives 150
  // again and does not build up to 225.
  EXPECT_DOUBLE_EQ(s->getLoc().x, 150);
  s->setScl(2, 2);
  EXPECT_DOUBLE_EQ(s->getScl().x, 3);
  EXPECT_DOUBLE_EQ(s->getScl().y, 2.4);
}

TEST_F(Kinds, UIObjectDecoratedTwiceScalesTwice) {
  ctx.screen.logical.uiScaleX = ctx.screen.logical.uiScaleY = 2;
  auto s = game::makeSprite(env());
  s->setLoc(10, 10);
  s->decorateAsUIObject();
  s->decorateAsUIObject();
  // Each decoration multiplies by 2 on top of the one before: 10 becomes 20, then 40. Later setLoc
  // and setScl calls pass through both factors too, so a scale of 0.5 reads back as 2.
  EXPECT_DOUBLE_EQ(s->getLoc().x, 40);
  EXPECT_DOUBLE_EQ(s->getLoc().y, 40);
  s->setLoc(10, 10);
  EXPECT_DOUBLE_EQ(s->getLoc().x, 40);
  EXPECT_DOUBLE_EQ(s->getLoc().y, 40);
  s->setScl(1, 0.5);
  EXPECT_DOUBLE_EQ(s->getScl().x, 4);
  EXPECT_DOUBLE_EQ(s->getScl().y, 2);
}

TEST_F(Kinds, PhysicsObjectBodiesAndFixtures) {
  auto world = game::makeBox2DWorld(env());
  auto s = game::makeSpriteWithPhysics(env());
  eng::LogCapture log;
  // A body type needs a world first. The order that works is setWorld, setBodyType, then the
  // fixtures.
  EXPECT_THROW(s->physics->setBodyType(eng::BodyType::Dynamic), game::ScriptError);
  EXPECT_TRUE(log.contains("setBodyType called before setWorld"));
  s->physics->setWorld(world);
  s->physics->setBodyType(eng::BodyType::Dynamic);
  auto f = s->physics->addRect({10, 20});
  ASSERT_TRUE(f->fixture);
  // The list may hold two or four numbers; three fit neither form and throw.
  EXPECT_THROW(s->physics->addRect({1, 2, 3}), game::ScriptError);
  EXPECT_TRUE(log.contains("expected 2 or 4 parameters ( besides 'self' )"));
  // The filter is given a category built from number 3, while isType asks by the number itself.
  f->setFilter(game::bit::set(3), 0xFFFF);
  EXPECT_EQ(f->isType(3), true);
  EXPECT_EQ(f->isType(2), false);
  s->physics->setLoc(5, 6);
  world->step(1.0 / 60);
  EXPECT_NEAR(s->getWorldLoc().x, 5, 1e-6);

  int destroyed = 0;
  // The callback runs inside destroy, so the count is already 1 on the next line. It refers to a
  // local, which has to outlive any later destroy.
  s->physics->onDestroy = [&](game::Sprite&) { ++destroyed; };
  s->physics->destroy();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(s->physics->destroyed);
  // Rebuilt the way a rig's resetRig does it: one body, exactly one fixture.
  s->physics->destroyed = false;
  s->physics->setWorld(world);
  s->physics->setBodyType(eng::BodyType::Dynamic);
  s->physics->addCircle(0, 0, 5);
  // The rectangle added before destroy must be gone from the list, or the new circle would make
  // this 2.
  EXPECT_EQ(s->physics->fixtures.size(), 1u);
}

TEST_F(Kinds, AnimPlayerErrorsAndPlayback) {
  auto p = game::makeAnimPlayer(env());
  eng::LogCapture log;
  // Keys go to a curve pushed earlier, so a player without one refuses them.
  EXPECT_THROW(p->pushKey(0, 1), game::ScriptError);
  EXPECT_TRUE(log.contains("animPlayer:pushKey() called before animPlayer:pushCurve()"));
  p->pushCurve("x");
  EXPECT_THROW(p->pushCurve("x"), game::ScriptError);
  EXPECT_TRUE(log.contains("this animPlayer already has a curve named \"x\""));
  EXPECT_THROW(p->pushLink("nope", {}, eng::Attr::XLoc), game::ScriptError);
  EXPECT_TRUE(log.contains("could not find curve named \"nope\""));

  auto s = game::makeSprite(env());
  // The refused pushCurve and pushLink left curve "x" in place, and these keys land on it: value 0
  // at time 0 and 60 at time 1.
  p->pushKey(0, 0, eng::Ease::Linear);
  p->pushKey(1, 60, eng::Ease::Linear);
  p->pushLink("x", s, eng::Attr::XLoc);
  p->setMode(eng::PlayMode::Loop);
  p->start();  // plays once: start's mode replaces setMode's
  // The steps have to outlast the one-second curve. A looping player would still be busy
  // afterwards; this one rests on its last key, 60.
  for (int i = 0; i < 120; ++i) engine.step();
  EXPECT_NEAR(s->getLoc().x, 60, 1e-6);
  EXPECT_FALSE(p->isBusy());
}

TEST_F(Kinds, SilentSoundsWithSoundOff) {
  auto snd = game::makeSound(env());
  auto voice = game::makeSoundVoice(env());
  snd->load("resources/sound/missing.mp3");
  snd->play();
  // With sound off, loading a file that does not exist and playing it both pass quietly, and
  // isPlaying holds no value instead of false.
  EXPECT_FALSE(snd->isPlaying().has_value());
  voice->play(snd);
  EXPECT_FALSE(voice->isPlaying());
  snd->loadRandom({"resources/sound/a.ogg", "resources/sound/b.ogg"});
  EXPECT_FALSE(snd->isPlaying().has_value());
}

TEST_F(Kinds, CameraAnchorStartsOffWithItsRect) {
  auto a = game::makeCameraAnchor(env());
  a->setLoc(10, 20);
  EXPECT_DOUBLE_EQ(a->getLoc().x, 10);
  EXPECT_DOUBLE_EQ(a->getLoc().y, 20);
  EXPECT_DOUBLE_EQ(a->getWorldLoc().x, 10);
  EXPECT_FALSE(a->isOn());
  a->setOn(true);
  EXPECT_TRUE(a->isOn());
}

TEST_F(Kinds, ATouchFieldIsABareFrameCallersHitTest) {
  auto f = game::makeTouchField(env(), 40, 20);
  f->setLoc(100, 0);
  // The 40 by 20 frame is centred on its location, so it spans 80 to 120 in x and -10 to 10 in y;
  // 121 and 11 fall just outside.
  EXPECT_TRUE(f->inside(119, 9));
  EXPECT_FALSE(f->inside(121, 0));
  EXPECT_FALSE(f->inside(100, 11));
  // The factory adds the field to the scene and no helper element beside it.
  EXPECT_EQ(scene->elements().size(), 1u);
}

TEST_F(Kinds, SeekUILocMovesInDesignUnitsAndCanBeWaitedOn) {
  auto s = game::makeSprite(env());
  s->decorateAsUIObject();
  auto move = s->seekUILoc(100, 50, 0.5, eng::Ease::Linear);
  ASSERT_TRUE(move);
  EXPECT_TRUE(move->isBusy());
  // Forty steps must cover the half second, which holds as long as a step is at least 1/80 of a
  // second.
  for (int i = 0; i < 40; ++i) engine.step();
  EXPECT_FALSE(move->isBusy());
  EXPECT_NEAR(s->getLoc().x, 150, 1e-6);
  EXPECT_NEAR(s->getLoc().y, 60, 1e-6);
}

TEST_F(Kinds, SceneCleanUpWritesEachKindsLine) {
  game::makeLayer(env());
  game::makeSprite(env());
  game::makeSpriteButton(env());
  game::makeTextbox(env());
  game::makeStateMachine(env());
  game::makeTimer(env());
  game::makeCameraFitter(env());
  game::makeBox2DWorld(env());
  // The switch is shared by the whole program, so it is turned off again right after the clean-up
  // to keep these lines out of other tests.
  game::log::setResLogsEnabled(true);
  eng::LogCapture log;
  scene->cleanUp();
  game::log::setResLogsEnabled(false);
  // One tab marks a kind's own line and two tabs the part of a mixin. The thread line comes from
  // the state machine, which makes threads of its own.
  for (const char* line :
       {"res:\tcleanUp layer", "res:\tcleanUp sprite", "res:\t\tcleanUp decorateAsButton", "res:\tcleanUp textbox",
        "res:\tcleanUp state machine", "res:\tcleanUp thread", "res:\tcleanUp timer", "!! STOP !! THE !! FITTER !!",
        "!! HERE !! WE !! ARE !!", "res:\t\tcleanUp decorateAsGroupChild", "res:\t\tcleanUp decorateAsVisibleObject"})
    EXPECT_TRUE(log.contains(line)) << line;
}

}  // namespace

namespace {

// A scene that makes one element of most kinds, its threads running.
const bool fullSceneRegistered = [] {
  // Registered once per run, because adding the same name a second time throws.
  game::Registry::instance().addScene<game::Scene>("scene-test-full", [](game::Scene& scene, const game::Args&) {
    auto& env = scene.env();
    auto layer = game::makeLayer(env);
    auto s = game::makeSpriteButton(env);
    s->setLayer(layer);
    game::makeTextbox(env)->setLayer(layer);
    auto sm = game::makeStateMachine(env);
    auto st = sm->newState();
    st->script([]() -> eng::Task<> {
      // The body never ends by itself, so only the scene's clean-up can stop its thread, which is
      // what the leak test needs.
      for (;;) co_await eng::nextFrame();
    });
    sm->goTo(st);
    // The rig is registered below as "test-rig"; the registry finds it under this spelling as
    // well, and the lookup happens only when the scene is loaded.
    game::loadRig(env, "rigs/test-rig");
    game::makeTimer(env)->start();
    scene.pushLayer(layer);
  });
  game::Registry::instance().addRig("test-rig", [](game::Environment& env, const game::Args&) {
    auto world = game::makeBox2DWorld(env);
    auto body = game::makeSpriteWithPhysics(env);
    body->physics->setWorld(world);
    body->physics->setBodyType(eng::BodyType::Dynamic);
    body->physics->addCircle(0, 0, 4);
    return game::Results{};
  });
  return true;
}();

TEST_F(Kinds, LiveElementsReturnToTheirStartAfterLoadPushPopAndClear) {
  // The fixture's own scene is emptied first so that its elements do not count in the baseline,
  // which is taken after three steps, as at the end of each round.
  scene->cleanUp();
  for (int i = 0; i < 3; ++i) engine.step();
  const auto before = game::Element::liveTotal();
  // Each round takes both ways out of a scene: popScene after a push, and clearStack after a goto.
  // Repeating it makes anything left behind add up. Both scene handles go out of scope before the
  // final count.
  for (int round = 0; round < 3; ++round) {
    auto pushed = nav.loadScene("scene-test-full");
    nav.pushScene(pushed);
    for (int i = 0; i < 3; ++i) engine.step();
    nav.popScene();
    auto current = nav.loadScene("scene-test-full");
    nav.gotoScene(current);
    for (int i = 0; i < 3; ++i) engine.step();
    nav.clearStack();
    for (int i = 0; i < 3; ++i) engine.step();
  }
  // clearStack leaves the render passes to the next screen, so the last screen's layer is still
  // referenced there; nothing else survives.
  EXPECT_EQ(game::Element::liveTotal(), before + nav.renderPasses().size());
  EXPECT_EQ(game::Element::liveCount("sprite"), 0u);
  EXPECT_EQ(game::Element::liveCount("thread"), 0u);
  // Replaces the scene cleaned up at the top, so the fixture holds a fresh one when the test ends.
  scene = game::Scene::create(&nav);
}

}  // namespace
