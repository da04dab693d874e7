// Trains the learned evaluation: a two-layer network over piece-square inputs, fitted by
// Adam to self-play records (search score and game result) of bench/net_data.cpp, with every
// 50th record held out, or the files given by --valid. bench/train_net.sh runs the whole course.
//
//   g++ -std=c++20 -O3 -march=native -pthread bench/train_net.cpp -o train_net
//   train_net DATA.bin... [--valid HELD_OUT.bin]... [--epochs N] [--hidden H]
//       [--lr R] [--batch B] [--lambda L] [--scale S] [--threads T] [--seed N]
//       [--init NET] [--out NET]
//   train_net --export NET FILE.cpp    (the engine's weights source)
//   train_net --import FILE.cpp NET    (the reverse: a built-in net to train on from with --init)
//   train_net --eval DATA.bin NET      (net output of the first 10 records)
//   train_net --check-gradient         (analytic against numeric gradient)

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The engine's inputs: piece (own or opponent's, by type) on a square.
constexpr int kBoardInputs = 1152;
// While training, each piece also lights inputs shared by all its squares, by its rank and by
// its file, so that what one square learns reaches the squares seldom seen; they are folded
// into the board inputs when the net is written.
constexpr int kMaterialInputs = kBoardInputs;
constexpr int kRankInputs = kMaterialInputs + 18;
constexpr int kFileInputs = kRankInputs + 18 * 8;
constexpr int kInputs = kFileInputs + 18 * 8;
constexpr int kRecordBytes = 68;
// W2 and b2 are trained in units of this many centipawns so that their steps are of the
// same size as W1's; they are written out in centipawns.
constexpr double kOutUnit = 400.0;
// The engine stores W1 and b1 as int16 of value * kActScale, W2 as int16 of centipawns *
// kOutScale and b2 as int32 scaled by both; the clip keeps W1 and b1 within int16.
constexpr int kActScale = 256, kOutScale = 16;
constexpr float kClip = 127.0f;

struct Options {
  std::vector<std::string> files;
  int epochs = 20;
  int hidden = 128;
  double lr = 1e-3;
  int batch = 16384;
  double lambda = 0.75;
  double scale = 173.7;
  int threads = 0;
  uint64_t seed = 1;
  std::string init;
  std::string out = "net.bin";
  // Files held out whole (other games than the training ones); without them every 50th
  // record is held out, which shares games with the training records.
  std::vector<std::string> validFiles;
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "train_net: %s\n", message.c_str());
  std::exit(2);
}

// Runs a job on every thread (the caller's is thread 0) and waits for all to finish.
class Pool {
 public:
  explicit Pool(int n) : n_(n), start_(n), done_(n) {
    for (int t = 1; t < n; ++t) threads_.emplace_back([this, t] { loop(t); });
  }
  ~Pool() {
    quit_ = true;
    start_.arrive_and_wait();
    for (auto& th : threads_) th.join();
  }
  int size() const { return n_; }
  void run(const std::function<void(int)>& job) {
    job_ = &job;
    start_.arrive_and_wait();
    job(0);
    done_.arrive_and_wait();
  }

 private:
  void loop(int t) {
    for (;;) {
      start_.arrive_and_wait();
      if (quit_) return;
      (*job_)(t);
      done_.arrive_and_wait();
    }
  }
  int n_;
  std::barrier<> start_, done_;
  const std::function<void(int)>* job_ = nullptr;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

// Positions as lists of features as white sees them; black's are derived from them. What a
// record needs besides its features sits in one entry, as records are visited in random order.
struct Entry {
  uint32_t begin;  // first feature in Data::feat
  float target;
  uint8_t count, stm;
};

struct Data {
  std::vector<uint16_t> feat;
  std::vector<Entry> entry;
  size_t size() const { return entry.size(); }
};

struct Record {
  int stm, result, score;
};

// Feature of a piece for white: colour c plays the role of rel.
bool parse_record(const uint8_t* p, std::vector<uint16_t>& feat, Record& r) {
  for (int s = 0; s < 64; ++s) {
    if (p[s] == 0xFF) continue;
    int c = p[s] >> 4, t = p[s] & 15;
    if (c > 1 || t > 8) return false;
    const int piece = c * 9 + t;
    feat.push_back(uint16_t(piece * 64 + s));
    feat.push_back(uint16_t(kMaterialInputs + piece));
    feat.push_back(uint16_t(kRankInputs + piece * 8 + s / 8));
    feat.push_back(uint16_t(kFileInputs + piece * 8 + s % 8));
  }
  r.stm = p[64];
  r.result = int8_t(p[65]);
  r.score = int16_t(uint16_t(p[66] | p[67] << 8));
  return r.stm <= 1 && r.result >= -1 && r.result <= 1 && std::abs(r.score) <= 3000;
}

inline int black_feature(int fw) {
  if (fw < kBoardInputs) return (fw >= 576 ? fw - 576 : fw + 576) ^ 56;
  // Own and opponent's pieces swap; ranks turn over, files stay.
  auto other = [](int piece) { return piece >= 9 ? piece - 9 : piece + 9; };
  if (fw < kRankInputs) return kMaterialInputs + other(fw - kMaterialInputs);
  if (fw < kFileInputs) {
    const int k = fw - kRankInputs;
    return kRankInputs + other(k / 8) * 8 + (7 - k % 8);
  }
  const int k = fw - kFileInputs;
  return kFileInputs + other(k / 8) * 8 + k % 8;
}

double target_of(const Record& r, double lambda, double scale) {
  double white = (r.result + 1) * 0.5;
  double result = r.stm == 0 ? white : 1.0 - white;
  return lambda / (1.0 + std::exp(-r.score / scale)) + (1.0 - lambda) * result;
}

void add_record(Data& d, const std::vector<uint16_t>& feat, const Record& r, double lambda,
                double scale) {
  if (d.feat.size() + feat.size() > UINT32_MAX) fail("too many records");
  d.entry.push_back({uint32_t(d.feat.size()), float(target_of(r, lambda, scale)),
                     uint8_t(feat.size()), uint8_t(r.stm)});
  d.feat.insert(d.feat.end(), feat.begin(), feat.end());
}

// Reads whole records only: a file still being written may end in part of one.
void load(const Options& o, Data& train, Data& valid) {
  uint64_t index = 0, bad = 0;
  std::vector<uint8_t> buf(size_t(kRecordBytes) * 65536);
  std::vector<uint16_t> feat;
  std::vector<std::string> names = o.files;
  names.insert(names.end(), o.validFiles.begin(), o.validFiles.end());
  for (const auto& name : names) {
    const bool heldOut = std::find(o.validFiles.begin(), o.validFiles.end(), name) !=
                         o.validFiles.end();
    std::ifstream in(name, std::ios::binary);
    if (!in) fail("cannot read " + name);
    for (;;) {
      in.read(reinterpret_cast<char*>(buf.data()), std::streamsize(buf.size()));
      size_t n = size_t(in.gcount()) / kRecordBytes;
      for (size_t k = 0; k < n; ++k, ++index) {
        feat.clear();
        Record r;
        if (!parse_record(&buf[k * kRecordBytes], feat, r)) {
          ++bad;
          continue;
        }
        const bool toValid = o.validFiles.empty() ? index % 50 == 49 : heldOut;
        add_record(toValid ? valid : train, feat, r, o.lambda, o.scale);
      }
      if (size_t(in.gcount()) < buf.size()) break;
    }
  }
  if (bad) std::fprintf(stderr, "skipped %llu malformed records\n", (unsigned long long)bad);
}

template <class T>
struct Net {
  int H = 0;
  std::vector<T> W1, b1, W2;  // W2, b2 in units of kOutUnit centipawns
  T b2 = 0;
  explicit Net(int h = 0) : H(h), W1(size_t(kInputs) * h), b1(h), W2(2 * h) {}
};

template <class T>
inline T clamp01(T x) {
  return x < T(0) ? T(0) : x > T(1) ? T(1) : x;
}

// Accumulators of the side to move (as) and of the other side (ao).
template <class T>
void accumulate(const Net<T>& n, const uint16_t* f, int nf, int stm, T* __restrict as,
                T* __restrict ao) {
  const int H = n.H;
  const T* w = n.W1.data();
  std::copy(n.b1.begin(), n.b1.end(), as);
  std::copy(n.b1.begin(), n.b1.end(), ao);
  for (int k = 0; k < nf; ++k) {
    int fw = f[k], fb = black_feature(fw);
    const T* __restrict rs = w + size_t(stm ? fb : fw) * H;
    const T* __restrict ro = w + size_t(stm ? fw : fb) * H;
    for (int i = 0; i < H; ++i) {
      as[i] += rs[i];
      ao[i] += ro[i];
    }
  }
}

template <class T>
T output(const Net<T>& n, const T* __restrict as, const T* __restrict ao) {
  const int H = n.H;
  const T* __restrict w2 = n.W2.data();
  T z = 0;
  for (int i = 0; i < H; ++i) z += w2[i] * clamp01(as[i]) + w2[H + i] * clamp01(ao[i]);
  return z + n.b2;
}

// Loss of one record; with g, adds gscale times its gradient to g and marks the W1 rows it
// touched. work holds 4 * H values.
template <class T>
double record_step(const Net<T>& n, const Data& d, size_t r, double scale, T gscale, Net<T>* g,
                   uint8_t* touched, T* work) {
  const int H = n.H;
  const Entry& e = d.entry[r];
  const uint16_t* f = d.feat.data() + e.begin;
  const int nf = e.count, stm = e.stm;
  T* __restrict as = work;
  T* __restrict ao = work + H;
  accumulate(n, f, nf, stm, as, ao);
  double out = kOutUnit * double(output(n, as, ao));
  double p = 1.0 / (1.0 + std::exp(-out / scale));
  double diff = p - e.target;
  if (!g) return diff * diff;

  const T gz = T(2.0 * diff * p * (1.0 - p) * kOutUnit / scale) * gscale;
  const T* __restrict w2 = n.W2.data();
  T* __restrict gs = work + 2 * H;
  T* __restrict go = work + 3 * H;
  T* __restrict gw2 = g->W2.data();
  T* __restrict gb1 = g->b1.data();
  g->b2 += gz;
  // Separate loops, and & rather than &&, let these vectorise.
  for (int i = 0; i < H; ++i) gw2[i] += gz * clamp01(as[i]);
  for (int i = 0; i < H; ++i) gw2[H + i] += gz * clamp01(ao[i]);
  const T* __restrict w2o = w2 + H;
  for (int i = 0; i < H; ++i) gs[i] = (as[i] > T(0)) & (as[i] < T(1)) ? gz * w2[i] : T(0);
  for (int i = 0; i < H; ++i) go[i] = (ao[i] > T(0)) & (ao[i] < T(1)) ? gz * w2o[i] : T(0);
  for (int i = 0; i < H; ++i) gb1[i] += gs[i] + go[i];
  T* gw1 = g->W1.data();
  for (int k = 0; k < nf; ++k) {
    int fw = f[k], fb = black_feature(fw);
    int fs = stm ? fb : fw, fo = stm ? fw : fb;
    T* __restrict rs = gw1 + size_t(fs) * H;
    T* __restrict ro = gw1 + size_t(fo) * H;
    for (int i = 0; i < H; ++i) {
      rs[i] += gs[i];
      ro[i] += go[i];
    }
    touched[fs] = touched[fo] = 1;
  }
  return diff * diff;
}

template <class T>
struct Trainer {
  Pool& pool;
  Net<T> net, grad, m, v;
  std::vector<Net<T>> part;  // per-thread gradients, W1 rows only where touched
  std::vector<std::vector<uint8_t>> touched;
  std::vector<std::vector<T>> work;
  std::vector<double> loss;
  int64_t steps = 0;

  Trainer(Pool& p, int H)
      : pool(p), net(H), grad(H), m(H), v(H), part(p.size(), Net<T>(H)),
        touched(p.size(), std::vector<uint8_t>(kInputs)),
        work(p.size(), std::vector<T>(4 * size_t(H))), loss(p.size()) {}

  int H() const { return net.H; }

  // Sum of losses over idx[0..n); with gradient, leaves the mean loss's gradient in part.
  double pass(const Data& d, const uint32_t* idx, size_t n, double scale, bool gradient) {
    const int nt = pool.size();
    const T gscale = T(1.0 / double(n));
    pool.run([&](int t) {
      size_t lo = n * t / nt, hi = n * (t + 1) / nt;
      double sum = 0;
      Net<T>* g = gradient ? &part[t] : nullptr;
      for (size_t k = lo; k < hi; ++k) {
        // Shuffled records miss the cache; ask for them a few records ahead.
        if (idx && k + 8 < hi) __builtin_prefetch(&d.entry[idx[k + 8]]);
        if (idx && k + 4 < hi) __builtin_prefetch(&d.feat[d.entry[idx[k + 4]].begin]);
        sum += record_step(net, d, idx ? idx[k] : k, scale, gscale, g, touched[t].data(),
                           work[t].data());
      }
      loss[t] = sum;
    });
    double sum = 0;
    for (double l : loss) sum += l;
    return sum;
  }

  // Sums part into grad over W1 rows [lo, hi) and clears those rows of part.
  void reduce_rows(int lo, int hi) {
    const int h = H(), nt = pool.size();
    for (int r = lo; r < hi; ++r) {
      T* __restrict out = grad.W1.data() + size_t(r) * h;
      std::fill(out, out + h, T(0));
      for (int t = 0; t < nt; ++t) {
        if (!touched[t][r]) continue;
        T* __restrict in = part[t].W1.data() + size_t(r) * h;
        for (int i = 0; i < h; ++i) out[i] += in[i];
        std::fill(in, in + h, T(0));
        touched[t][r] = 0;
      }
    }
  }

  void reduce_small() {
    std::fill(grad.b1.begin(), grad.b1.end(), T(0));
    std::fill(grad.W2.begin(), grad.W2.end(), T(0));
    grad.b2 = 0;
    for (auto& p : part) {
      for (int i = 0; i < H(); ++i) grad.b1[i] += p.b1[i], p.b1[i] = 0;
      for (int i = 0; i < 2 * H(); ++i) grad.W2[i] += p.W2[i], p.W2[i] = 0;
      grad.b2 += p.b2;
      p.b2 = 0;
    }
  }

  void reduce() {
    const int nt = pool.size();
    pool.run([&](int t) {
      reduce_rows(kInputs * t / nt, kInputs * (t + 1) / nt);
      if (t == 0) reduce_small();
    });
  }

  static void adam(T* __restrict w, const T* __restrict g, T* __restrict m, T* __restrict v,
                   size_t n, T lr, T clip) {
    constexpr T b1 = T(0.9), b2 = T(0.999), eps = T(1e-8);
    for (size_t i = 0; i < n; ++i) {
      m[i] = b1 * m[i] + (1 - b1) * g[i];
      v[i] = b2 * v[i] + (1 - b2) * g[i] * g[i];
      T x = w[i] - lr * m[i] / (std::sqrt(v[i]) + eps);
      w[i] = std::clamp(x, -clip, clip);
    }
  }

  // Reduces the batch's gradient and takes one Adam step.
  void step(double lr) {
    ++steps;
    const T lr_t = T(lr * std::sqrt(1.0 - std::pow(0.999, double(steps))) /
                     (1.0 - std::pow(0.9, double(steps))));
    const int nt = pool.size(), h = H();
    constexpr T none = std::numeric_limits<T>::max();
    pool.run([&](int t) {
      int lo = kInputs * t / nt, hi = kInputs * (t + 1) / nt;
      reduce_rows(lo, hi);
      size_t a = size_t(lo) * h, n = size_t(hi - lo) * h;
      adam(net.W1.data() + a, grad.W1.data() + a, m.W1.data() + a, v.W1.data() + a, n, lr_t,
           kClip);
      if (t != 0) return;
      reduce_small();
      adam(net.b1.data(), grad.b1.data(), m.b1.data(), v.b1.data(), h, lr_t, kClip);
      adam(net.W2.data(), grad.W2.data(), m.W2.data(), v.W2.data(), 2 * h, lr_t, none);
      adam(&net.b2, &grad.b2, &m.b2, &v.b2, 1, lr_t, none);
    });
  }
};

void write_net(const Net<float>& n, const std::string& path) {
  std::string tmp = path + ".tmp";
  std::ofstream out(tmp, std::ios::binary);
  auto put = [&](const void* p, size_t bytes) {
    out.write(static_cast<const char*>(p), std::streamsize(bytes));
  };
  int32_t header[2] = {kBoardInputs, n.H};
  put("ZNN1", 4);
  put(header, sizeof header);
  std::vector<float> w1(size_t(kBoardInputs) * n.H);
  for (int f = 0; f < kBoardInputs; ++f) {
    const int piece = f / 64, sq = f % 64;
    const float* rows[4] = {&n.W1[size_t(f) * n.H],
                            &n.W1[size_t(kMaterialInputs + piece) * n.H],
                            &n.W1[size_t(kRankInputs + piece * 8 + sq / 8) * n.H],
                            &n.W1[size_t(kFileInputs + piece * 8 + sq % 8) * n.H]};
    for (int i = 0; i < n.H; ++i)
      w1[size_t(f) * n.H + i] = rows[0][i] + rows[1][i] + rows[2][i] + rows[3][i];
  }
  put(w1.data(), w1.size() * sizeof(float));
  put(n.b1.data(), n.b1.size() * sizeof(float));
  std::vector<float> w2(n.W2);
  for (float& w : w2) w *= float(kOutUnit);
  float b2 = n.b2 * float(kOutUnit);
  put(w2.data(), w2.size() * sizeof(float));
  put(&b2, sizeof b2);
  out.close();
  if (!out || std::rename(tmp.c_str(), path.c_str()) != 0) fail("cannot write " + path);
}

// The net as its file holds it: W2 and b2 in centipawns.
Net<float> read_net_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4];
  int32_t header[2];
  in.read(magic, 4);
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (!in || std::memcmp(magic, "ZNN1", 4) != 0 || header[0] != kBoardInputs || header[1] <= 0)
    fail("not a network: " + path);
  Net<float> n(header[1]);
  auto get = [&](void* p, size_t bytes) {
    in.read(static_cast<char*>(p), std::streamsize(bytes));
  };
  // The shared inputs come back as zero: the board rows already hold them.
  get(n.W1.data(), size_t(kBoardInputs) * n.H * sizeof(float));
  get(n.b1.data(), n.b1.size() * sizeof(float));
  get(n.W2.data(), n.W2.size() * sizeof(float));
  get(&n.b2, sizeof n.b2);
  if (!in) fail("truncated network: " + path);
  return n;
}

Net<float> read_net(const std::string& path) {
  Net<float> n = read_net_file(path);
  for (float& w : n.W2) w /= float(kOutUnit);
  n.b2 /= float(kOutUnit);
  return n;
}

template <class T>
void random_init(Net<T>& n, std::mt19937_64& rng, double w1, double b1_lo, double b1_hi,
                 double w2) {
  std::uniform_real_distribution<double> u(-1.0, 1.0), b(b1_lo, b1_hi);
  for (auto& x : n.W1) x = T(w1 * u(rng));
  for (auto& x : n.b1) x = T(b(rng));
  for (auto& x : n.W2) x = T(w2 * u(rng));
  n.b2 = 0;
}

int train(const Options& o) {
  Data train, valid;
  auto t0 = std::chrono::steady_clock::now();
  load(o, train, valid);
  double load_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%zu training and %zu validation records (%.1f s to load)\n", train.size(),
              valid.size(), load_s);
  if (train.size() == 0) fail("no training records");

  Pool pool(o.threads);
  int H = o.hidden;
  Net<float> start;
  if (!o.init.empty()) {
    start = read_net(o.init);
    H = start.H;
  }
  Trainer<float> tr(pool, H);
  if (!o.init.empty()) {
    tr.net = start;
  } else {
    std::mt19937_64 rng(o.seed);
    random_init(tr.net, rng, 0.1, 0.15, 0.35, 0.05);
  }
  std::printf("H %d, %d threads, batch %d, lr %g, lambda %g, scale %g\n", H, pool.size(),
              o.batch, o.lr, o.lambda, o.scale);
  std::printf("epoch  train_loss  valid_loss     sec    records/s\n");

  std::vector<uint32_t> order(train.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
  std::mt19937_64 shuffle_rng(o.seed ^ 0x9e3779b97f4a7c15ULL);
  double best = std::numeric_limits<double>::infinity();
  for (int epoch = 1; epoch <= o.epochs; ++epoch) {
    double lr = o.lr;
    if (epoch > 0.60 * o.epochs) lr *= 0.3;
    if (epoch > 0.85 * o.epochs) lr *= 0.3;
    auto start_time = std::chrono::steady_clock::now();
    std::shuffle(order.begin(), order.end(), shuffle_rng);
    double sum = 0;
    for (size_t at = 0; at < order.size(); at += size_t(o.batch)) {
      size_t n = std::min(size_t(o.batch), order.size() - at);
      sum += tr.pass(train, order.data() + at, n, o.scale, true);
      tr.step(lr);
    }
    double train_loss = sum / double(train.size());
    double valid_loss = valid.size() ? tr.pass(valid, nullptr, valid.size(), o.scale, false) /
                                           double(valid.size())
                                     : train_loss;
    double sec =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    write_net(tr.net, o.out);
    if (valid_loss < best) {
      best = valid_loss;
      write_net(tr.net, o.out + ".best");
    }
    std::printf("%5d  %10.6f  %10.6f  %6.2f  %11.0f\n", epoch, train_loss, valid_loss, sec,
                double(train.size()) / sec);
    std::fflush(stdout);
  }
  return 0;
}

int eval(const std::string& data_path, const std::string& net_path) {
  Net<float> net = read_net(net_path);
  std::ifstream in(data_path, std::ios::binary);
  if (!in) fail("cannot read " + data_path);
  std::vector<float> work(2 * size_t(net.H));
  std::printf("record  net_cp  score  result  stm\n");
  uint8_t buf[kRecordBytes];
  for (int k = 0; k < 10 && in.read(reinterpret_cast<char*>(buf), kRecordBytes); ++k) {
    std::vector<uint16_t> feat;
    Record r;
    if (!parse_record(buf, feat, r)) {
      std::printf("%6d  malformed\n", k);
      continue;
    }
    accumulate(net, feat.data(), int(feat.size()), r.stm, work.data(), work.data() + net.H);
    double cp = kOutUnit * output(net, work.data(), work.data() + net.H);
    std::printf("%6d  %6.1f  %5d  %6d  %3d\n", k, cp, r.score, r.result, r.stm);
  }
  return 0;
}

// Writes the net as the engine's weights source (engine/src/network_weights.cpp).
int export_net(const std::string& net_path, const std::string& cpp_path) {
  const Net<float> n = read_net_file(net_path);
  auto quantize = [](const float* v, size_t count, double scale) {
    std::vector<long> q(count);
    for (size_t i = 0; i < count; ++i) q[i] = std::lround(double(v[i]) * scale);
    return q;
  };
  const auto w1 = quantize(n.W1.data(), size_t(kBoardInputs) * n.H, kActScale);
  const auto b1 = quantize(n.b1.data(), n.b1.size(), kActScale);
  const auto w2 = quantize(n.W2.data(), n.W2.size(), kOutScale);
  const long b2 = quantize(&n.b2, 1, double(kActScale) * kOutScale)[0];
  for (const auto* v : {&w1, &b1, &w2})
    for (long x : *v)
      if (std::abs(x) > 32767) fail("a weight does not fit int16: " + std::to_string(x));
  // The engine keeps the hidden sums in 16 bits, exact while they fit: they must for any 32
  // pieces, each on its own square.
  for (int i = 0; i < n.H; ++i) {
    std::vector<long> heaviest(64, 0);
    for (int f = 0; f < kBoardInputs; ++f)
      heaviest[f % 64] = std::max(heaviest[f % 64], std::abs(w1[size_t(f) * n.H + i]));
    std::partial_sort(heaviest.begin(), heaviest.begin() + 32, heaviest.end(), std::greater<>());
    long sum = std::abs(b1[i]);
    for (int k = 0; k < 32; ++k) sum += heaviest[k];
    if (sum > 32767)
      fail("hidden sums of 32 pieces may overflow int16 (unit " + std::to_string(i) + ")");
  }
  // The output sum must fit 32 bits with every activation at its top.
  long long top = std::llabs(b2);
  for (long x : w2) top += std::abs(x) * int64_t(kActScale);
  if (top >= (1LL << 31)) fail("the output sum may overflow int32");

  auto rows = [](const std::vector<long>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
      s += i % 24 == 0 ? (i ? ",\n    " : "    ") : ", ";
      s += std::to_string(v[i]);
    }
    return s;
  };
  std::string text = "// Generated from a trained network; do not edit by hand.\n";
  text += "#include \"network.h\"\n\nnamespace zorvathan::engine {\n\n";
  text += "static_assert(kNetInputs == " + std::to_string(kBoardInputs) +
          " && kNetHidden == " + std::to_string(n.H) + ");\n\n";
  text += "const std::int16_t kNetFeatureWeights[kNetInputs * kNetHidden] = {\n" + rows(w1) +
          "};\n\n";
  text += "const std::int16_t kNetHiddenBias[kNetHidden] = {\n" + rows(b1) + "};\n\n";
  text += "const std::int16_t kNetOutputWeights[2 * kNetHidden] = {\n" + rows(w2) + "};\n\n";
  text += "const std::int32_t kNetOutputBias = " + std::to_string(b2) +
          ";\n\n}  // namespace zorvathan::engine\n";
  std::ofstream out(cpp_path, std::ios::binary);
  out << text;
  out.close();
  if (!out) fail("cannot write " + cpp_path);
  return 0;
}

// Reads a weights source written by export_net back into a net file. Export rounds the
// weights to the engine's fixed point and nothing else, so the engine's net comes back
// exactly, to be trained further with --init.
int import_net(const std::string& cpp_path, const std::string& net_path) {
  std::ifstream in(cpp_path, std::ios::binary);
  if (!in) fail("cannot read " + cpp_path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = 0;
  auto after = [&](const std::string& what) {
    at = text.find(what, at);
    if (at == std::string::npos) fail("not a weights source (no " + what + "): " + cpp_path);
    at += what.size();
  };
  auto number = [&]() {
    while (at < text.size() && (text[at] == ' ' || text[at] == ',' || text[at] == '\n')) ++at;
    char* end = nullptr;
    const long v = std::strtol(text.c_str() + at, &end, 10);
    if (end == text.c_str() + at) fail("malformed weights source: " + cpp_path);
    at = size_t(end - text.c_str());
    return v;
  };
  after("kNetInputs == ");
  if (number() != kBoardInputs) fail("another input layout: " + cpp_path);
  after("kNetHidden == ");
  const long H = number();
  if (H <= 0 || H > 4096) fail("bad hidden size in " + cpp_path);
  Net<float> n(static_cast<int>(H));
  auto read = [&](float* v, size_t count, double scale) {
    after("= {");
    for (size_t i = 0; i < count; ++i) v[i] = float(double(number()) / scale);
  };
  read(n.W1.data(), size_t(kBoardInputs) * n.H, kActScale);
  read(n.b1.data(), n.b1.size(), kActScale);
  read(n.W2.data(), n.W2.size(), kOutScale * kOutUnit);
  after("kNetOutputBias = ");
  n.b2 = float(double(number()) / (double(kActScale) * kOutScale * kOutUnit));
  write_net(n, net_path);
  return 0;
}

// Compares the batch gradient (two threads, reduced) with central differences of the mean loss
// on a tiny net whose accumulators fall on both sides of the clamp.
int check_gradient() {
  constexpr int H = 4, N = 24;
  const double lambda = 0.75, scale = 173.7, eps = 1e-6;
  std::mt19937_64 rng(7);
  Data d;
  std::vector<uint16_t> feat;
  for (int k = 0; k < N; ++k) {
    uint8_t rec[kRecordBytes];
    std::memset(rec, 0xFF, 64);
    std::vector<int> squares(64);
    for (int s = 0; s < 64; ++s) squares[s] = s;
    std::shuffle(squares.begin(), squares.end(), rng);
    int pieces = 4 + int(rng() % 12);
    for (int j = 0; j < pieces; ++j)
      rec[squares[j]] = uint8_t((j < 2 ? j : int(rng() % 2)) << 4 | (j < 2 ? 8 : int(rng() % 8)));
    rec[64] = uint8_t(rng() % 2);
    rec[65] = uint8_t(int8_t(int(rng() % 3) - 1));
    int16_t score = int16_t(int(rng() % 1201) - 600);
    std::memcpy(rec + 66, &score, 2);
    Record r;
    feat.clear();
    if (!parse_record(rec, feat, r)) fail("check data malformed");
    add_record(d, feat, r, lambda, scale);
  }
  Pool pool(2);
  Trainer<double> tr(pool, H);
  random_init(tr.net, rng, 0.4, -0.3, 1.3, 1.0);
  tr.net.b2 = 0.1;
  tr.pass(d, nullptr, N, scale, true);
  tr.reduce();

  double worst = 0;
  size_t compared = 0, nonzero = 0;
  auto check = [&](double& w, double analytic) {
    double keep = w;
    w = keep + eps;
    double up = tr.pass(d, nullptr, N, scale, false) / N;
    w = keep - eps;
    double down = tr.pass(d, nullptr, N, scale, false) / N;
    w = keep;
    double numeric = (up - down) / (2 * eps);
    double rel = std::abs(analytic - numeric) /
                 std::max({std::abs(analytic), std::abs(numeric), 1e-7});
    worst = std::max(worst, rel);
    ++compared;
    nonzero += analytic != 0;
  };
  for (size_t i = 0; i < tr.net.W1.size(); ++i) check(tr.net.W1[i], tr.grad.W1[i]);
  for (int i = 0; i < H; ++i) check(tr.net.b1[i], tr.grad.b1[i]);
  for (int i = 0; i < 2 * H; ++i) check(tr.net.W2[i], tr.grad.W2[i]);
  check(tr.net.b2, tr.grad.b2);
  bool ok = worst <= 1e-3;
  std::printf("gradient check: %zu parameters (%zu with nonzero gradient), worst relative "
              "difference %.3g: %s\n",
              compared, nonzero, worst, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail("missing value for " + a);
      return argv[++i];
    };
    if (a == "--epochs") o.epochs = std::stoi(value());
    else if (a == "--hidden") o.hidden = std::stoi(value());
    else if (a == "--lr") o.lr = std::stod(value());
    else if (a == "--batch") o.batch = std::stoi(value());
    else if (a == "--lambda") o.lambda = std::stod(value());
    else if (a == "--scale") o.scale = std::stod(value());
    else if (a == "--threads") o.threads = std::stoi(value());
    else if (a == "--seed") o.seed = std::stoull(value());
    else if (a == "--init") o.init = value();
    else if (a == "--out") o.out = value();
    else if (a == "--valid") o.validFiles.push_back(value());
    else if (a.rfind("--", 0) == 0) fail("unknown option " + a);
    else o.files.push_back(a);
  }
  if (o.threads <= 0) o.threads = std::max(1u, std::thread::hardware_concurrency());
  if (o.hidden <= 0 || o.batch <= 0 || o.epochs <= 0) fail("bad --hidden, --batch or --epochs");
  if (o.files.empty()) fail("no data files");
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--check-gradient") return check_gradient();
  if (argc >= 2 && std::string(argv[1]) == "--export") {
    if (argc != 4) fail("usage: --export NET FILE.cpp");
    return export_net(argv[2], argv[3]);
  }
  if (argc >= 2 && std::string(argv[1]) == "--import") {
    if (argc != 4) fail("usage: --import FILE.cpp NET");
    return import_net(argv[2], argv[3]);
  }
  if (argc >= 2 && std::string(argv[1]) == "--eval") {
    if (argc != 4) fail("usage: --eval DATA.bin NET");
    return eval(argv[2], argv[3]);
  }
  return train(parse_options(argc, argv));
}
