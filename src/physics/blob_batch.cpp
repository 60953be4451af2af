#include "physics/blob_batch.h"

#include <algorithm>
#include <cmath>

#include "physics/blob.h"
#include "shared/lanes.h"

namespace sb::physics {
namespace {

// The lanes (shared/lanes.h): four floats side by side, each operation the
// IEEE single-precision operation of each lane, so a lane computes exactly
// what the scalar code computes. SSE2 vectors where the processor has them,
// plain floats otherwise (and for the tests, which compare both with the
// scalar solver).

constexpr int kMaxVectors = 4;  // up to 16 blobs side by side

// What fixes the loops of a blob's projection.
bool SameLoops(const Blob& a, const Blob& b) {
  return a.nbPoints == b.nbPoints && a.nbSolverIter == b.nbSolverIter && a.dist_Constraint == b.dist_Constraint &&
         a.surf_Constraint == b.surf_Constraint;
}

// One edge correction on every lane of vector pair (a, b) where `mask` is
// set: the scalar solver's
//   delta = a - b; len = |delta|; k = (k_dist * 0.5) * (len - d) / len;
//   a -= k * delta; b += k * delta          (skipped when len == 0)
template <class Ops, class F4 = typename Ops::F, class M4 = typename Ops::M>
inline void EdgeCorrection(F4& ax, F4& ay, F4& bx, F4& by, F4 kd05, F4 rest, M4 mask) {
  const F4 dx = ax - bx;
  const F4 dy = ay - by;
  const F4 len = Ops::Sqrt(dx * dx + dy * dy);
  const F4 k = (kd05 * (len - rest)) / len;
  const M4 m = Ops::NotEqual(len, Ops::Set1(0.0f)) & mask;
  ax = Ops::Select(m, ax - k * dx, ax);
  ay = Ops::Select(m, ay - k * dy, ay);
  bx = Ops::Select(m, bx + k * dx, bx);
  by = Ops::Select(m, by + k * dy, by);
}

// Twice the signed area term of edge (k, k + 1): x_k * y_k+1 - y_k * x_k+1.
template <class Ops, class F4 = typename Ops::F>
inline F4 AreaTerm(const float* xs, const float* ys, int k, int k1, int o) {
  return Ops::LoadF(xs + k + o) * Ops::LoadF(ys + k1 + o) - Ops::LoadF(ys + k + o) * Ops::LoadF(xs + k1 + o);
}
// The squared chord |p_c+1 - p_c-1|^2 around vertex c.
template <class Ops, class F4 = typename Ops::F>
inline F4 ChordTerm(const float* xs, const float* ys, int next, int prev, int o) {
  const F4 cx = Ops::LoadF(xs + next + o) - Ops::LoadF(xs + prev + o);
  const F4 cy = Ops::LoadF(ys + next + o) - Ops::LoadF(ys + prev + o);
  return cx * cx + cy * cy;
}

template <class Ops, int V>
void ProjectGroup(std::span<Blob* const> blobs, float* xs, float* ys) {
  using F4 = typename Ops::F;
  using M4 = typename Ops::M;
  constexpr int W = 4 * V;  // lanes; slot t of lane l is xs[t * W + l]
  const int nbLanes = static_cast<int>(blobs.size());
  const Blob& first = *blobs[0];
  const int n = first.nbPoints;
  const int nbIter = first.nbSolverIter;

  // Per lane: the blob (lanes past the group repeat the first blob, and
  // their results are dropped), its sweep and its constants.
  Blob* lane[W];
  bool backward[W], forward[W];
  float kd05[W], rest[W], target[W], kPrime[W];
  for (int l = 0; l < W; ++l) {
    lane[l] = blobs[static_cast<size_t>(l < nbLanes ? l : 0)];
    backward[l] = l < nbLanes ? lane[l]->BeginProjection() : backward[0];
    forward[l] = !backward[l];
    kd05[l] = lane[l]->k_dist * 0.5f;
    rest[l] = lane[l]->d;
    target[l] = lane[l]->overPressure * lane[l]->S0;
    kPrime[l] = lane[l]->PressureStiffness();
    for (int i = 0; i < n; ++i) {
      const int slot = backward[l] ? n - 1 - i : i;
      xs[slot * W + l] = lane[l]->newPos[static_cast<size_t>(i)].x;
      ys[slot * W + l] = lane[l]->newPos[static_cast<size_t>(i)].y;
    }
  }
  F4 KD[V], REST[V], TARGET[V], KPRIME[V];
  M4 BW[V], FW[V];
  for (int v = 0; v < V; ++v) {
    KD[v] = Ops::LoadF(kd05 + 4 * v);
    REST[v] = Ops::LoadF(rest + 4 * v);
    TARGET[v] = Ops::LoadF(target + 4 * v);
    KPRIME[v] = Ops::LoadF(kPrime + 4 * v);
    BW[v] = Ops::MaskOf(backward + 4 * v);
    FW[v] = Ops::MaskOf(forward + 4 * v);
  }
  const int last = (n - 1) * W;

  for (int iter = 0; iter < nbIter; ++iter) {
    // 1. Contacts, lane by lane in the lane's own order.
    for (int l = 0; l < nbLanes; ++l) {
      const std::vector<CollisionConstraint>& cs = lane[l]->collisionConstraints;
      const int nbContacts = static_cast<int>(cs.size());
      for (int s = 0; s < nbContacts; ++s) {
        const CollisionConstraint& c = cs[static_cast<size_t>(backward[l] ? nbContacts - 1 - s : s)];
        const int slot = backward[l] ? n - 1 - c.particleIndex : c.particleIndex;
        float& qx = xs[slot * W + l];
        float& qy = ys[slot * W + l];
        const float delta = (qx - c.contactPoint.x) * c.contactNormal.x + (qy - c.contactPoint.y) * c.contactNormal.y;
        if (delta < 0.0f) {
          qx = qx + (-delta) * c.contactNormal.x;
          qy = qy + (-delta) * c.contactNormal.y;
        }
      }
    }

    // 2. Edge lengths: the edge (n - 1, 0) for the backward lanes, the
    // edges (t, t + 1) for all, the edge (n - 1, 0) for the forward lanes.
    if (first.dist_Constraint) {
      F4 ax[V], ay[V], bx[V], by[V];
      for (int v = 0; v < V; ++v) {
        const int o = 4 * v;
        ax[v] = Ops::LoadF(xs + last + o), ay[v] = Ops::LoadF(ys + last + o);
        bx[v] = Ops::LoadF(xs + o), by[v] = Ops::LoadF(ys + o);
        EdgeCorrection<Ops>(ax[v], ay[v], bx[v], by[v], KD[v], REST[v], BW[v]);
        Ops::StoreF(xs + last + o, ax[v]), Ops::StoreF(ys + last + o, ay[v]);
        ax[v] = bx[v], ay[v] = by[v];  // slot 0 carried into the first edge
      }
      for (int t = 0; t + 1 < n; ++t) {
        for (int v = 0; v < V; ++v) {
          const int o = 4 * v;
          bx[v] = Ops::LoadF(xs + (t + 1) * W + o), by[v] = Ops::LoadF(ys + (t + 1) * W + o);
          EdgeCorrection<Ops>(ax[v], ay[v], bx[v], by[v], KD[v], REST[v], Ops::AllLanes());
          Ops::StoreF(xs + t * W + o, ax[v]), Ops::StoreF(ys + t * W + o, ay[v]);
          ax[v] = bx[v], ay[v] = by[v];
        }
      }
      for (int v = 0; v < V; ++v) {
        const int o = 4 * v;
        bx[v] = Ops::LoadF(xs + o), by[v] = Ops::LoadF(ys + o);
        EdgeCorrection<Ops>(ax[v], ay[v], bx[v], by[v], KD[v], REST[v], FW[v]);
        Ops::StoreF(xs + last + o, ax[v]), Ops::StoreF(ys + last + o, ay[v]);
        Ops::StoreF(xs + o, bx[v]), Ops::StoreF(ys + o, by[v]);
      }
    }

    // 3. Pressure.
    if (first.surf_Constraint) {
      F4 area[V], chords[V];
      for (int v = 0; v < V; ++v) area[v] = chords[v] = Ops::Set1(0.0f);
      for (int s = 0; s < n; ++s) {
        // Forward lanes add edge s and the chord of vertex s + 1 (vertex 0
        // last); backward lanes, stored in reverse, add the terms of slots
        // n - 2 - s (slot n - 1 last), the area terms negated.
        const int kf = s * W, kf1 = (s + 1 < n ? s + 1 : 0) * W;
        const int sb = s + 2 <= n ? n - 2 - s : n - 1;
        const int kb = sb * W, kb1 = (sb + 1 < n ? sb + 1 : 0) * W;
        const int cf = s + 1 < n ? s + 1 : 0;
        const int cfNext = (cf + 1 < n ? cf + 1 : 0) * W, cfPrev = (cf == 0 ? n - 1 : cf - 1) * W;
        const int cbNext = (sb + 1 < n ? sb + 1 : 0) * W, cbPrev = (sb == 0 ? n - 1 : sb - 1) * W;
        for (int v = 0; v < V; ++v) {
          const int o = 4 * v;
          const F4 termF = AreaTerm<Ops>(xs, ys, kf, kf1, o);
          const F4 termB = AreaTerm<Ops>(xs, ys, kb, kb1, o);
          area[v] = area[v] + Ops::Select(BW[v], Ops::Neg(termB), termF);
          const F4 chordF = ChordTerm<Ops>(xs, ys, cfNext, cfPrev, o);
          const F4 chordB = ChordTerm<Ops>(xs, ys, cbNext, cbPrev, o);
          chords[v] = chords[v] + Ops::Select(BW[v], chordB, chordF);
        }
      }
      F4 lambda[V], prevX[V], prevY[V];
      M4 apply[V];
      for (int v = 0; v < V; ++v) {
        const int o = 4 * v;
        apply[v] = Ops::NotEqual(chords[v], Ops::Set1(0.0f));
        const F4 l =
            (((area[v] * Ops::Set1(0.5f) - TARGET[v]) / (chords[v] * Ops::Set1(0.25f))) * KPRIME[v]) * Ops::Set1(-0.5f);
        // A backward lane's chord normal comes out negated in the reversed
        // ring; its multiplier is negated to match (both exactly).
        lambda[v] = Ops::Select(BW[v], Ops::Neg(l), l);
        prevX[v] = Ops::LoadF(xs + last + o), prevY[v] = Ops::LoadF(ys + last + o);
      }
      for (int t = 0; t < n; ++t) {
        const int next = (t + 1 < n ? t + 1 : 0) * W;
        for (int v = 0; v < V; ++v) {
          const int o = 4 * v;
          const F4 nx = Ops::LoadF(xs + next + o), ny = Ops::LoadF(ys + next + o);
          const F4 cx = Ops::LoadF(xs + t * W + o), cy = Ops::LoadF(ys + t * W + o);
          const F4 gx = ny - prevY[v];
          const F4 gy = prevX[v] - nx;
          prevX[v] = Ops::Select(apply[v], cx + lambda[v] * gx, cx);
          prevY[v] = Ops::Select(apply[v], cy + lambda[v] * gy, cy);
          Ops::StoreF(xs + t * W + o, prevX[v]), Ops::StoreF(ys + t * W + o, prevY[v]);
        }
      }
    }
  }

  for (int l = 0; l < nbLanes; ++l) {
    for (int i = 0; i < n; ++i) {
      const int slot = backward[l] ? n - 1 - i : i;
      lane[l]->newPos[static_cast<size_t>(i)] = vec2(xs[slot * W + l], ys[slot * W + l]);
    }
  }
}

template <class Ops>
void ProjectChunk(std::span<Blob* const> chunk, BlobBatchScratch& scratch) {
  if (chunk.size() == 1) {
    chunk[0]->ConstraintsProjection();
    return;
  }
  const size_t need = static_cast<size_t>(4 * kMaxVectors) * static_cast<size_t>(chunk[0]->nbPoints);
  if (scratch.x.size() < need) {
    scratch.x.resize(need);
    scratch.y.resize(need);
  }
  switch ((chunk.size() + 3) / 4) {
    case 1:
      ProjectGroup<Ops, 1>(chunk, scratch.x.data(), scratch.y.data());
      break;
    case 2:
      ProjectGroup<Ops, 2>(chunk, scratch.x.data(), scratch.y.data());
      break;
    case 3:
      ProjectGroup<Ops, 3>(chunk, scratch.x.data(), scratch.y.data());
      break;
    default:
      ProjectGroup<Ops, 4>(chunk, scratch.x.data(), scratch.y.data());
      break;
  }
}

template <class Ops>
void Project(std::span<Blob* const> blobs, BlobBatchScratch& scratch) {
  // Blobs too small to have a ring go alone; the others by loop shape.
  scratch.rest.clear();
  for (Blob* b : blobs) {
    if (b->nbPoints < 3) {
      b->ConstraintsProjection();
    } else {
      scratch.rest.push_back(b);
    }
  }
  while (!scratch.rest.empty()) {
    const Blob& key = *scratch.rest.front();
    scratch.group.clear();
    size_t kept = 0;
    for (Blob* b : scratch.rest) {
      if (SameLoops(*b, key)) {
        scratch.group.push_back(b);
      } else {
        scratch.rest[kept++] = b;
      }
    }
    scratch.rest.resize(kept);
    const size_t chunk = static_cast<size_t>(4 * kMaxVectors);
    for (size_t k = 0; k < scratch.group.size(); k += chunk) {
      const size_t m = std::min(chunk, scratch.group.size() - k);
      ProjectChunk<Ops>(std::span<Blob* const>(scratch.group.data() + k, m), scratch);
    }
  }
}

}  // namespace

void BlobBatchScratch::Reserve(size_t nbBlobs, size_t nbPoints) {
  const size_t floats = static_cast<size_t>(4 * kMaxVectors) * nbPoints;
  if (x.size() < floats) {
    x.resize(floats);
    y.resize(floats);
  }
  group.reserve(nbBlobs);
  rest.reserve(nbBlobs);
}

void ProjectBlobs(std::span<Blob* const> blobs, BlobBatchScratch& scratch) {
#if defined(__SSE2__)
  Project<lanes::Sse4>(blobs, scratch);
#else
  Project<lanes::Portable4>(blobs, scratch);
#endif
}

void ProjectBlobsPortable(std::span<Blob* const> blobs, BlobBatchScratch& scratch) {
  Project<lanes::Portable4>(blobs, scratch);
}

}  // namespace sb::physics
