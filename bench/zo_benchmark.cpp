// zo's routines against the C library's and against plain byte loops.
// Names read ROUTINE/IMPLEMENTATION[/CASE]/LENGTH; the string benchmarks
// count the bytes they examine, terminator included.
#include "plain_loops.h"
#include "zo.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

const int64_t string_lengths[] = {0, 1, 5, 16, 64, 256, 4 << 10, 64 << 10, 1 << 20};

void string_lengths_of(benchmark::internal::Benchmark *benchmark) {
  for (const int64_t length : string_lengths)
    benchmark->Arg(length);
}

std::string text_of(int64_t length) {
  return std::string(static_cast<size_t>(length), 'x');
}

void count_bytes(benchmark::State &state, int64_t per_call) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * per_call);
}

template <size_t (*length_of)(const char *)>
void strlen_benchmark(benchmark::State &state) {
  const std::string text = text_of(state.range(0));
  const char *s = text.c_str();
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(length_of(s));
  }
  count_bytes(state, state.range(0) + 1);
}

template <char *(*copy)(char *, const char *)>
void strcpy_benchmark(benchmark::State &state) {
  const std::string text = text_of(state.range(0));
  std::string dest(text.size() + 1, '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(copy(dest.data(), text.c_str()));
    benchmark::ClobberMemory();
  }
  count_bytes(state, state.range(0) + 1);
}

// Equal strings, or strings that differ in their last byte.
template <int (*compare)(const char *, const char *), bool differ_at_end>
void strcmp_benchmark(benchmark::State &state) {
  const std::string first = text_of(state.range(0));
  std::string second = first;
  if (differ_at_end && !second.empty())
    second.back() = 'y';
  const char *a = first.c_str();
  const char *b = second.c_str();
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(compare(a, b));
  }
  count_bytes(state, state.range(0) + 1);
}

size_t libc_strlen(const char *s) {
  return std::strlen(s);
}
char *libc_strcpy(char *dest, const char *src) {
  return std::strcpy(dest, src);
}
int libc_strcmp(const char *s1, const char *s2) {
  return std::strcmp(s1, s2);
}

BENCHMARK(strlen_benchmark<zo_strlen>)->Name("strlen/zo")->Apply(string_lengths_of);
BENCHMARK(strlen_benchmark<plain_strlen>)->Name("strlen/plain")->Apply(string_lengths_of);
BENCHMARK(strlen_benchmark<libc_strlen>)->Name("strlen/libc")->Apply(string_lengths_of);
BENCHMARK(strcpy_benchmark<zo_strcpy>)->Name("strcpy/zo")->Apply(string_lengths_of);
BENCHMARK(strcpy_benchmark<plain_strcpy>)->Name("strcpy/plain")->Apply(string_lengths_of);
BENCHMARK(strcpy_benchmark<libc_strcpy>)->Name("strcpy/libc")->Apply(string_lengths_of);
BENCHMARK(strcmp_benchmark<zo_strcmp, false>)->Name("strcmp/zo/equal")->Apply(string_lengths_of);
BENCHMARK(strcmp_benchmark<plain_strcmp, false>)->Name("strcmp/plain/equal")->Apply(string_lengths_of);
BENCHMARK(strcmp_benchmark<libc_strcmp, false>)->Name("strcmp/libc/equal")->Apply(string_lengths_of);
BENCHMARK(strcmp_benchmark<zo_strcmp, true>)->Name("strcmp/zo/differ_at_end")->Apply(string_lengths_of);
BENCHMARK(strcmp_benchmark<plain_strcmp, true>)->Name("strcmp/plain/differ_at_end")->Apply(string_lengths_of);
BENCHMARK(strcmp_benchmark<libc_strcmp, true>)->Name("strcmp/libc/differ_at_end")->Apply(string_lengths_of);

// Each workload runs once, whatever --benchmark_repetitions says: its rounds
// are its repetitions.
// Workloads where comparisons stop early, at positions that the branch
// predictor cannot know: sorting a word list and a set of paths, as a
// program sorts them, and a long stream of comparisons whose first
// difference falls at a random position. The inputs come from what the
// machine has, the same on every run.

// The machine's word list, or else the words of its licence and copyright
// texts, which every Debian system has.
const std::vector<std::string> &words() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> found;
    std::ifstream dictionary("/usr/share/dict/words");
    for (std::string word; std::getline(dictionary, word);)
      if (!word.empty())
        found.push_back(word);
    if (!found.empty())
      return found;
    std::set<std::string> unique;
    std::error_code error;
    struct Texts {
      const char *root;
      const char *only_named;  // or nullptr for every file
    };
    for (const Texts texts :
         {Texts{"/usr/share/common-licenses", nullptr}, Texts{"/usr/share/doc", "copyright"}}) {
      for (auto it = std::filesystem::recursive_directory_iterator(
               texts.root, std::filesystem::directory_options::skip_permission_denied, error);
           !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error) ||
            (texts.only_named != nullptr && it->path().filename() != texts.only_named))
          continue;
        std::ifstream text(it->path());
        std::string word;
        for (char c; text.get(c);) {
          if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'') {
            word += c;
          } else {
            if (word.size() > 1)
              unique.insert(word);
            word.clear();
          }
        }
      }
    }
    return std::vector<std::string>(unique.begin(), unique.end());
  }();
  return list;
}

// The paths under /usr, as find lists them, up to 200000.
const std::vector<std::string> &paths() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(
             "/usr", std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator() && found.size() < 200000;
         it.increment(error))
      found.push_back(it->path().string());
    return found;
  }();
  return list;
}

// The workloads are timed in paired rounds, not as separate benchmarks: the
// machine's speed drifts from one moment to the next, far more than the
// differences measured here. Each round runs every contender once, back to
// back, in an order that rotates from round to round, and each contender's
// time is divided by zo's in the same round. The counters are the median of
// those paired ratios with their quartiles ("zo/libc" is zo's time over the
// C library's: below 1, zo is faster), and each contender's median time.
using Contender = std::pair<const char *, std::function<void()>>;

void paired_rounds(benchmark::State &state, const std::vector<Contender> &contenders) {
  const size_t count = contenders.size();
  std::vector<std::vector<double>> times(count);
  size_t round = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < count; ++k) {
      const size_t which = (k + round) % count;
      const auto start = std::chrono::steady_clock::now();
      contenders[which].second();
      const auto stop = std::chrono::steady_clock::now();
      times[which].push_back(std::chrono::duration<double, std::nano>(stop - start).count());
    }
    ++round;
  }
  const auto quantile = [](std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
  };
  for (size_t c = 0; c < count; ++c) {
    state.counters[std::string(contenders[c].first) + "_ns"] = quantile(times[c], 0.5);
    if (c == 0)
      continue;
    std::vector<double> ratios;
    for (size_t r = 0; r < times[0].size(); ++r)
      ratios.push_back(times[0][r] / times[c][r]);
    const std::string name = std::string(contenders[0].first) + "/" + contenders[c].first;
    state.counters[name] = quantile(ratios, 0.5);
    state.counters[name + "_q1"] = quantile(ratios, 0.25);
    state.counters[name + "_q3"] = quantile(ratios, 0.75);
  }
}

// std::sort of the strings from one fixed shuffle.
template <int (*compare)(const char *, const char *)>
void sort_with(const std::vector<const char *> &shuffled, std::vector<const char *> &sorted) {
  std::copy(shuffled.begin(), shuffled.end(), sorted.begin());
  std::sort(sorted.begin(), sorted.end(), [](const char *a, const char *b) { return compare(a, b) < 0; });
  benchmark::DoNotOptimize(sorted.data());
  benchmark::ClobberMemory();
}

template <const std::vector<std::string> &(*strings)()>
void sort_benchmark(benchmark::State &state) {
  const std::vector<std::string> &list = strings();
  if (list.size() < 2) {
    state.SkipWithError("no strings to sort on this machine");
    return;
  }
  std::vector<const char *> shuffled;
  for (const std::string &text : list)
    shuffled.push_back(text.c_str());
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(42));
  std::vector<const char *> sorted(shuffled.size());
  paired_rounds(state, {{"zo", [&] { sort_with<zo_strcmp>(shuffled, sorted); }},
                        {"libc", [&] { sort_with<libc_strcmp>(shuffled, sorted); }},
                        {"plain", [&] { sort_with<plain_strcmp>(shuffled, sorted); }}});
  state.counters["strings"] = static_cast<double>(list.size());
}

// 512 pairs of 16-letter strings, each differing first at a random position
// below 8, compared in a random order of 2^20 calls: far more exits than the
// branch predictor can learn, over strings that stay in the first-level
// cache. A short replayed set would be learnt, and every routine would then
// look as fast as a vector compare.
constexpr size_t random_exit_calls = 1 << 20;

template <int (*compare)(const char *, const char *)>
void compare_in_order(const std::vector<char> &pool, const std::vector<uint16_t> &order) {
  constexpr size_t slot = 32;
  int sum = 0;
  for (const uint16_t index : order)
    sum += compare(&pool[index * 2 * slot], &pool[index * 2 * slot + slot]);
  benchmark::DoNotOptimize(sum);
}

void random_exit_benchmark(benchmark::State &state) {
  constexpr size_t pairs = 512, slot = 32, positions = 8;
  std::mt19937_64 random(7);
  std::vector<char> pool(pairs * 2 * slot, '\0');
  for (size_t pair = 0; pair < pairs; ++pair) {
    char *first = &pool[pair * 2 * slot];
    char *second = first + slot;
    for (int k = 0; k < 16; ++k)
      first[k] = second[k] = static_cast<char>('a' + random() % 26);
    const size_t at = random() % positions;
    second[at] = static_cast<char>('a' + (first[at] - 'a' + 1 + random() % 25) % 26);
  }
  std::vector<uint16_t> order(random_exit_calls);
  for (uint16_t &index : order)
    index = static_cast<uint16_t>(random() % pairs);
  paired_rounds(state, {{"zo", [&] { compare_in_order<zo_strcmp>(pool, order); }},
                        {"libc", [&] { compare_in_order<libc_strcmp>(pool, order); }},
                        {"plain", [&] { compare_in_order<plain_strcmp>(pool, order); }}});
  state.counters["calls"] = static_cast<double>(random_exit_calls);
}

// Equal 5-byte strings, 20000 calls a turn: zo against the plain loop and
// the C library, in paired rounds.
void strcmp_short_benchmark(benchmark::State &state) {
  const std::string first = text_of(5);
  const std::string second = first;
  constexpr int calls = 20000;
  const auto turn = [&](int (*compare)(const char *, const char *)) {
    for (int i = 0; i < calls; ++i) {
      const char *a = first.c_str();
      benchmark::DoNotOptimize(a);
      benchmark::DoNotOptimize(compare(a, second.c_str()));
    }
  };
  paired_rounds(state, {{"zo", [&] { turn(zo_strcmp); }},
                        {"plain", [&] { turn(plain_strcmp); }},
                        {"libc", [&] { turn(libc_strcmp); }}});
}

BENCHMARK(strcmp_short_benchmark)->Name("workload/strcmp_equal_5")->Iterations(201)->Repetitions(1);
BENCHMARK(sort_benchmark<words>)
    ->Name("workload/sort_words")
    ->Iterations(41)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sort_benchmark<paths>)
    ->Name("workload/sort_paths")
    ->Iterations(41)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(random_exit_benchmark)
    ->Name("workload/random_exit")
    ->Iterations(51)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

template <char *(*duplicate)(const char *)>
void strdup_benchmark(benchmark::State &state) {
  const std::string text = text_of(state.range(0));
  for (auto _ : state) {
    char *copy = duplicate(text.c_str());
    benchmark::DoNotOptimize(copy);
    std::free(copy);
  }
  count_bytes(state, state.range(0) + 1);
}

char *libc_strdup(const char *s) {
  return ::strdup(s);
}

BENCHMARK(strdup_benchmark<zo_strdup>)->Name("strdup/zo")->Arg(16)->Arg(4 << 10);
BENCHMARK(strdup_benchmark<libc_strdup>)->Name("strdup/libc")->Arg(16)->Arg(4 << 10);

int open_device(const char *path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC);
  if (fd < 0)
    throw std::runtime_error(std::string("cannot open ") + path);
  return fd;
}

template <ssize_t (*write_with)(int, const void *, size_t)>
void write_benchmark(benchmark::State &state) {
  const int fd = open_device("/dev/null", O_WRONLY);
  const char byte = 'x';
  for (auto _ : state)
    benchmark::DoNotOptimize(write_with(fd, &byte, 1));
  close(fd);
}

template <ssize_t (*read_with)(int, void *, size_t)>
void read_benchmark(benchmark::State &state) {
  const int fd = open_device("/dev/zero", O_RDONLY);
  char byte = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_with(fd, &byte, 1));
    benchmark::ClobberMemory();
  }
  close(fd);
}

BENCHMARK(write_benchmark<zo_write>)->Name("write/zo/1");
BENCHMARK(write_benchmark<::write>)->Name("write/libc/1");
BENCHMARK(read_benchmark<zo_read>)->Name("read/zo/1");
BENCHMARK(read_benchmark<::read>)->Name("read/libc/1");

#if defined(__x86_64__)
// Ceiling kernels: for each byte of a 4 KiB string, the least work that a
// routine must do under zo's contract (a load of its own for each byte and
// no read past it), and nothing else: no terminator found, no answer
// formed. Each never-taken branch is fused with the test or compare before
// it, and 64 bytes are unrolled to one loop branch: the fastest of the forms
// measured (a compare of memory with zero, for strlen, was slower, and so
// were 32 bytes a loop). A routine's share of its kernel's rate is how close
// it comes to what this core allows.
constexpr int64_t ceiling_length = 4 << 10;

// A load and a never-taken branch a byte.
void strlen_ceiling(const char *s, const char *end) {
  asm volatile(
      "1:\n\t"
      ".set k, 0\n\t"
      ".rept 64\n\t"
      "movzbl k(%0), %%eax\n\t"
      "testl %%eax, %%eax\n\t"
      "je 2f\n\t"
      ".set k, k + 1\n\t"
      ".endr\n\t"
      "addq $64, %0\n\t"
      "cmpq %1, %0\n\t"
      "jne 1b\n"
      "2:"
      : "+r"(s)
      : "r"(end)
      : "rax", "cc", "memory");
}

// A load, a store and a never-taken branch a byte.
void strcpy_ceiling(char *dest, const char *src, const char *end) {
  asm volatile(
      "1:\n\t"
      ".set k, 0\n\t"
      ".rept 64\n\t"
      "movzbl k(%1), %%eax\n\t"
      "movb %%al, k(%0)\n\t"
      "testb %%al, %%al\n\t"
      "je 2f\n\t"
      ".set k, k + 1\n\t"
      ".endr\n\t"
      "addq $64, %0\n\t"
      "addq $64, %1\n\t"
      "cmpq %2, %1\n\t"
      "jne 1b\n"
      "2:"
      : "+r"(dest), "+r"(src)
      : "r"(end)
      : "rax", "cc", "memory");
}

// Two loads and a never-taken branch a byte.
void strcmp_ceiling(const char *s1, const char *s2, const char *end) {
  asm volatile(
      "1:\n\t"
      ".set k, 0\n\t"
      ".rept 64\n\t"
      "movzbl k(%0), %%eax\n\t"
      "cmpb k(%1), %%al\n\t"
      "jne 2f\n\t"
      ".set k, k + 1\n\t"
      ".endr\n\t"
      "addq $64, %0\n\t"
      "addq $64, %1\n\t"
      "cmpq %2, %0\n\t"
      "jne 1b\n"
      "2:"
      : "+r"(s1), "+r"(s2)
      : "r"(end)
      : "rax", "cc", "memory");
}

void strlen_ceiling_benchmark(benchmark::State &state) {
  const std::string text = text_of(state.range(0));
  for (auto _ : state)
    strlen_ceiling(text.data(), text.data() + text.size());
  count_bytes(state, state.range(0));
}

void strcpy_ceiling_benchmark(benchmark::State &state) {
  const std::string text = text_of(state.range(0));
  std::string dest(text.size() + 1, '\0');
  for (auto _ : state)
    strcpy_ceiling(dest.data(), text.data(), text.data() + text.size());
  count_bytes(state, state.range(0));
}

void strcmp_ceiling_benchmark(benchmark::State &state) {
  const std::string first = text_of(state.range(0));
  const std::string second = first;
  for (auto _ : state)
    strcmp_ceiling(first.data(), second.data(), first.data() + first.size());
  count_bytes(state, state.range(0));
}

// zo_strcmp's share of its ceiling kernel's rate over 4 KiB, in paired
// rounds as the workloads are: the share is 1 over "zo/ceiling".
void strcmp_share_benchmark(benchmark::State &state) {
  const std::string first = text_of(ceiling_length);
  const std::string second = first;
  constexpr int calls = 1000;
  paired_rounds(state, {{"zo",
                         [&] {
                           for (int i = 0; i < calls; ++i) {
                             const char *a = first.c_str();
                             benchmark::DoNotOptimize(a);
                             benchmark::DoNotOptimize(zo_strcmp(a, second.c_str()));
                           }
                         }},
                        {"ceiling", [&] {
                           for (int i = 0; i < calls; ++i)
                             strcmp_ceiling(first.data(), second.data(), first.data() + first.size());
                         }}});
}

BENCHMARK(strcmp_share_benchmark)->Name("workload/strcmp_share_4096")->Iterations(101)->Repetitions(1);

BENCHMARK(strlen_ceiling_benchmark)->Name("strlen/ceiling")->Arg(ceiling_length);
BENCHMARK(strcpy_ceiling_benchmark)->Name("strcpy/ceiling")->Arg(ceiling_length);
BENCHMARK(strcmp_ceiling_benchmark)->Name("strcmp/ceiling/equal")->Arg(ceiling_length);
#endif

// A chain of dependent one-cycle adds: it runs at one add a cycle, so its
// rate is the core's clock, and the script divides throughputs by it to get
// bytes per cycle.
void clock_benchmark(benchmark::State &state) {
  const int64_t adds_per_call = 1000;
  for (auto _ : state) {
    uint64_t chain = 0;
#if defined(__x86_64__)
    asm volatile(".rept 1000\n\tadd $1, %0\n\t.endr" : "+r"(chain));
#elif defined(__aarch64__)
    asm volatile(".rept 1000\n\tadd %0, %0, #1\n\t.endr" : "+r"(chain));
#elif defined(__riscv)
    asm volatile(".rept 1000\n\taddi %0, %0, 1\n\t.endr" : "+r"(chain));
#endif
    benchmark::DoNotOptimize(chain);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * adds_per_call);
}

BENCHMARK(clock_benchmark)->Name("clock/add_chain/1000");

}  // namespace

BENCHMARK_MAIN();
