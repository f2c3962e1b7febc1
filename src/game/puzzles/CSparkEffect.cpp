/*
 * Emits bluish sparks at a fixed scene point, shifted by the scene's offset at the moment each is
 * made. Update feeds and ages them, and Draw asks SparksShown whether to paint them.
 */
#include "game/puzzles/CSparkEffect.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/PuzzleSparks.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/script/ScriptRecords.h"

CSparkEffect::CSparkEffect(Orvo::QelFile* scene)
    : CEventListener(1001, scene), emitter(std::make_unique<Orvo::ParticleEmitter>())
{
    PuzzleSparks::InitEmitter(*emitter);
}

// Defaulted here because the unique_ptr needs the complete ParticleEmitter type to delete it, and
// the header only declares that type.
CSparkEffect::~CSparkEffect() = default;

bool CSparkEffect::SparksShown() const
{
    if (Puzzles::ExecuteCommand(SC_IFSET, "FUSE_SET"))
        return false;
    const Orvo::SceneObject* closed = mScene ? mScene->FindObject("STATIC_FuseBoxe_Closed") : nullptr;
    return !closed || closed->hidden;
}

void CSparkEffect::Update(float dt)
{
    emitter->Update(dt * 0.03f);
    sparkTimer -= dt * 0.01f;
    if (sparkTimer > 0)
        return;
    // Set anew, not topped up, so a long frame still makes one spark; otherwise one comes about
    // every 10 units of dt.
    sparkTimer = 0.1f;
    PuzzleSparks::Spark spark;
    spark.r = 100;
    spark.g = 100;
    spark.b = 255;
    spark.x = 790.0f + (mScene ? mScene->offsetX : 0);
    spark.y = 235.0f + (mScene ? mScene->offsetY : 0);
    spark.ay = 50;
    PuzzleSparks::Emit(*emitter, spark);
}

void CSparkEffect::Draw(Orvo::Graphics* g)
{
    if (SparksShown())
        PuzzleSparks::Draw(g, *emitter);
}

ORVO_REGISTER_PUZZLE(SparkEffect, "02_corridor_spark",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CSparkEffect(s); });
