// Place search over the whole GeoNames table. Each benchmark runs 1,000 real queries once and
// reports their p50 and p99 in milliseconds: names as typed (whole names, prefixes and typos of
// places drawn from the table) and coordinates near places drawn from it, each measured inside
// the database (libpq, one connection) and through the REST front (HTTP on one kept-alive
// connection, JSON included), and the name searches once more from 200 callers at the same time
// through the front. "sizes" reports the tables with their indexes on disk and how
// much of them the database keeps in its shared buffers after the searches.
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <places_testing/local_places.h>

namespace {

using meridale::testing::LocalPlaces;
using Clock = std::chrono::steady_clock;

// Also the LIMIT of both drawing queries. A table with fewer matching rows yields fewer calls, and
// the "queries" counter shows the real number.
constexpr int kQueries = 1000;

// The first call starts the database and later calls return the same object. Initialization of a
// function's static is thread-safe, so the client threads may call this too. The plain pointer is
// not freed at exit; main's finish step deletes it, and the reference must not be used after that.
LocalPlaces& instance() {
  static LocalPlaces* places = [] {
    auto* started = new LocalPlaces(LocalPlaces::Data::all, MERIDALE_PLACES_BENCH_DIR);
    started->start();
    return started;
  }();
  return *places;
}

// Whole names, prefixes of three to six letters, and typos (two neighbouring letters swapped),
// a third each, of places drawn without regard to size.
const std::vector<std::string>& nameQueries() {
  static const std::vector<std::string> queries = [] {
    // Ordering by a hash of the id scatters the draw over the table yet repeats it exactly for the
    // same data. The minimum of four characters leaves room for a prefix and for a swap.
    const auto rows = instance().query(
        "SELECT lower(name) FROM places.places WHERE char_length(name) >= 4 "
        "ORDER BY md5(geoname_id::text) LIMIT $1",
        {std::to_string(kQueries)});
    // A fixed seed, so the same rows give the same prefixes and typos in each run.
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const QString name = QString::fromStdString(*rows[i][0]);
      QString text = name;
      // The index picks the form. From "lisbon", a prefix of length 4 is "lisb" and a swap at 2 is
      // "libson". A prefix longer than the name gives the whole name, and swapping two equal
      // letters changes nothing.
      if (i % 3 == 1) {
        text = name.left(3 + static_cast<int>(random() % 4));
      } else if (i % 3 == 2) {
        // The remainder runs from 0 to size - 2, so at + 1 is still inside the text.
        const int at = static_cast<int>(random() % static_cast<unsigned>(name.size() - 1));
        std::swap(text[at], text[at + 1]);
      }
      texts.push_back(text.toStdString());
    }
    return texts;
  }();
  return queries;
}

// Points within about 5 km of places drawn from the table.
const std::vector<std::pair<double, double>>& coordinateQueries() {
  static const std::vector<std::pair<double, double>> queries = [] {
    // The added 'c' changes the hash, so this draw follows a different order from the one for
    // names.
    const auto rows = instance().query(
        "SELECT latitude, longitude FROM places.places ORDER BY md5(geoname_id::text || 'c') "
        "LIMIT $1",
        {std::to_string(kQueries)});
    std::mt19937 random(11);
    // In degrees: 0.05 of latitude is about 5.5 km, while the same step in longitude shrinks
    // towards the poles.
    std::uniform_real_distribution<double> offset(-0.05, 0.05);
    std::vector<std::pair<double, double>> points;
    for (const auto& row : rows) {
      // The shift can leave the valid range near a pole or the 180th meridian, so it is cut off
      // there: 89.98 + 0.04 becomes 90. Longitude is not wrapped to the other side.
      points.emplace_back(std::clamp(std::stod(*row[0]) + offset(random), -90.0, 90.0),
                          std::clamp(std::stod(*row[1]) + offset(random), -180.0, 180.0));
    }
    return points;
  }();
  return queries;
}

// Takes its own copy because it sorts. The list must hold at least one time, since both size() - 1
// and back() rely on it.
void report(benchmark::State& state, std::vector<double> milliseconds) {
  std::sort(milliseconds.begin(), milliseconds.end());
  const auto at = [&](double share) {
    // The position is rounded down, without interpolation: for 1,000 times, p50 reads index 499
    // and p99 index 989.
    return milliseconds[static_cast<std::size_t>(share * (milliseconds.size() - 1))];
  };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = milliseconds.back();
  state.counters["queries"] = static_cast<double>(milliseconds.size());
}

// Closes the connection on every way out of timeSql, including a throw.
struct ConnectionDeleter {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};

// Runs `sql` once per parameter list and gives each call's time.
std::vector<double> timeSql(const std::string& sql,
                            const std::vector<std::vector<std::string>>& calls) {
  // One connection serves all calls, and opening it is outside each measured span. PQconnectdb
  // returns an object even when connecting failed, which is why the status is tested and why that
  // object still needs PQfinish.
  const std::unique_ptr<PGconn, ConnectionDeleter> connection(
      PQconnectdb(instance().conninfo().c_str()));
  if (PQstatus(connection.get()) != CONNECTION_OK) throw std::runtime_error("cannot connect");
  std::vector<double> times;
  for (const auto& params : calls) {
    // These pointers borrow from the strings in params, which stay unchanged during the call.
    std::vector<const char*> values;
    for (const auto& value : params) values.push_back(value.c_str());
    const auto start = Clock::now();
    // Parameters go as text with no types given, so the server infers them from the function's
    // signature. The call returns once the whole result has arrived, so the span covers its
    // transfer too.
    PGresult* result = PQexecParams(connection.get(), sql.c_str(), static_cast<int>(values.size()),
                                    nullptr, values.data(), nullptr, nullptr, 0);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // The status is read before PQclear frees the result, and the result is freed before a
    // possible throw.
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    if (!ok) throw std::runtime_error("query failed: " + sql);
  }
  return times;
}

// Sends each request through the REST front and gives each call's time.
std::vector<double> timeRest(const std::vector<std::pair<std::string, QByteArray>>& calls) {
  // One manager for all calls of this list lets them reuse its connection; the first call's time
  // includes opening it. Each client thread runs this function itself and so has its own manager,
  // as a QNetworkAccessManager must be used in the thread it belongs to.
  QNetworkAccessManager network;
  const QByteArray key = QByteArray::fromStdString(instance().anonKey());
  std::vector<double> times;
  for (const auto& [path, body] : calls) {
    QNetworkRequest request(QUrl(QString::fromStdString(instance().restUrl() + path)));
    request.setRawHeader("apikey", key);
    request.setRawHeader("Authorization", "Bearer " + key);
    const auto start = Clock::now();
    std::unique_ptr<QNetworkReply> reply;
    // An empty body means a GET whose arguments are already in the path; otherwise the body is
    // posted as JSON.
    if (body.isEmpty()) {
      reply.reset(network.get(request));
    } else {
      request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
      reply.reset(network.post(request, body));
    }
    // The local loop makes the call blocking, so the next request starts only after this one ends.
    // A reply that has already finished would not emit the signal again, and exec would then wait
    // forever, hence the test.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    // Reading the body belongs to the measured span; the status check below does not. A request
    // that got no HTTP answer has no status, which converts to 0 and throws as well.
    reply->readAll();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
      throw std::runtime_error("request failed: " + path);
    }
  }
  return times;
}

void BM_NameSearchInDatabase(benchmark::State& state) {
  std::vector<std::vector<std::string>> calls;
  // The texts are drawn before the timed loop, so neither that query nor a first start of the
  // instance is counted.
  for (const auto& text : nameQueries()) calls.push_back({text});
  std::vector<double> times;
  for (auto _ : state) times = timeSql("SELECT * FROM public.search_geonames($1, 10)", calls);
  report(state, times);
}

// Uses the same texts and the same limit as BM_NameSearchInDatabase, so the two SQL functions can
// be compared directly.
void BM_NameSearchLiteInDatabase(benchmark::State& state) {
  std::vector<std::vector<std::string>> calls;
  for (const auto& text : nameQueries()) calls.push_back({text});
  std::vector<double> times;
  for (auto _ : state) times = timeSql("SELECT * FROM public.search_geonames_lite($1, 10)", calls);
  report(state, times);
}

void BM_CoordinatesSearchInDatabase(benchmark::State& state) {
  std::vector<std::vector<std::string>> calls;
  for (const auto& [lat, lon] : coordinateQueries()) {
    calls.push_back({std::to_string(lat), std::to_string(lon)});
  }
  std::vector<double> times;
  for (auto _ : state) {
    times = timeSql("SELECT * FROM public.search_geonames_from_coordinates($1, $2, 10)", calls);
  }
  report(state, times);
}

void BM_NameSearchThroughRest(benchmark::State& state) {
  std::vector<std::pair<std::string, QByteArray>> calls;
  for (const auto& text : nameQueries()) {
    // Names may hold spaces, ampersands or accented letters, so they are percent-encoded: "são p"
    // becomes "s%C3%A3o%20p". The empty body makes timeRest send a GET.
    calls.emplace_back("/rest/v1/rpc/search_geonames?search_text=" +
                           QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString() +
                           "&max_results=10",
                       QByteArray());
  }
  std::vector<double> times;
  for (auto _ : state) times = timeRest(calls);
  report(state, times);
}

void BM_CoordinatesSearchThroughRest(benchmark::State& state) {
  std::vector<std::pair<std::string, QByteArray>> calls;
  for (const auto& [lat, lon] : coordinateQueries()) {
    // Posted as JSON, for example {"lat":38.720000,"lon":-9.140000,"limit_count":10}. Only numbers
    // are inserted, so nothing needs escaping.
    calls.emplace_back("/rest/v1/rpc/search_geonames_from_coordinates",
                       QByteArray::fromStdString("{\"lat\":" + std::to_string(lat) + ",\"lon\":" +
                                                 std::to_string(lon) + ",\"limit_count\":10}"));
  }
  std::vector<double> times;
  for (auto _ : state) times = timeRest(calls);
  report(state, times);
}

// 200 callers at once, each on its own connection, sending its share of the name searches one
// after another: each call's time includes its wait for the front and its database connections.
void BM_NameSearchThroughRestBy200Clients(benchmark::State& state) {
  constexpr std::size_t kClients = 200;
  std::vector<std::vector<std::pair<std::string, QByteArray>>> shares(kClients);
  const auto& texts = nameQueries();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Deals the texts out in turn: with 1,000 of them each client gets five, and client 0 takes 0,
    // 200, 400, 600 and 800.
    shares[i % kClients].emplace_back(
        "/rest/v1/rpc/search_geonames?search_text=" +
            QUrl::toPercentEncoding(QString::fromStdString(texts[i])).toStdString() +
            "&max_results=10",
        QByteArray());
  }
  std::vector<double> times;
  for (auto _ : state) {
    // One slot per client, sized before the threads start. Each thread writes only its own slots
    // and the vectors do not grow meanwhile, so no lock is needed.
    std::vector<std::vector<double>> taken(kClients);
    std::vector<std::string> failures(kClients);
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < kClients; ++i) {
      // The index is captured by value because the loop goes on changing it; the rest is captured
      // by reference and outlives the threads, which are joined below.
      clients.emplace_back([&, i] {
        // An exception leaving a thread's function would end the program, so its message is kept
        // and thrown again after the joins.
        try {
          taken[i] = timeRest(shares[i]);
        } catch (const std::exception& error) {
          failures[i] = error.what();
        }
      });
    }
    // All threads are joined before any failure is thrown, because destroying a thread that is
    // still joinable terminates the program.
    for (auto& client : clients) client.join();
    for (const auto& failure : failures) {
      if (!failure.empty()) throw std::runtime_error(failure);
    }
    times.clear();
    // The percentiles are taken over the calls of all clients together, not per client.
    for (const auto& some : taken) times.insert(times.end(), some.begin(), some.end());
  }
  report(state, times);
}

void BM_Sizes(benchmark::State& state) {
  // The query below reads the pg_buffercache view, which this extension provides.
  instance().query("CREATE EXTENSION IF NOT EXISTS pg_buffercache");
  std::vector<LocalPlaces::Row> rows;
  for (auto _ : state) {
    // Returns one row of five columns, read by position below. Buffers are counted and multiplied
    // by the block size: 12,800 buffers of 8,192 bytes are 100 MiB. File numbers can repeat
    // between databases, hence the filter on the current one. The buffer figure covers tables and
    // indexes in the places schema, while the disk sizes also include TOAST data.
    rows = instance().query(
        "SELECT (SELECT count(*) FROM places.places), "
        "(SELECT count(*) FROM places.place_names), "
        "pg_total_relation_size('places.places') / 1048576.0, "
        "pg_total_relation_size('places.place_names') / 1048576.0, "
        "(SELECT count(*) * current_setting('block_size')::bigint / 1048576.0 "
        " FROM pg_buffercache b JOIN pg_class c ON b.relfilenode = pg_relation_filenode(c.oid) "
        " JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'places' "
        "   AND b.reldatabase = (SELECT oid FROM pg_database WHERE datname = current_database()))");
  }
  state.counters["places"] = std::stod(*rows[0][0]);
  state.counters["names"] = std::stod(*rows[0][1]);
  state.counters["places_disk_MiB"] = std::stod(*rows[0][2]);
  state.counters["names_disk_MiB"] = std::stod(*rows[0][3]);
  state.counters["in_buffers_MiB"] = std::stod(*rows[0][4]);
}

// One iteration is already a full set of calls, so the count is fixed at one. The time shown for a
// benchmark is that of the whole set; the times per call are in the counters.
BENCHMARK(BM_NameSearchInDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameSearchLiteInDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoordinatesSearchInDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameSearchThroughRest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoordinatesSearchThroughRest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameSearchThroughRestBy200Clients)->Iterations(1)->Unit(benchmark::kMillisecond);
// Registered last, since benchmarks run in order of registration and the buffers should hold what
// the searches brought in.
BENCHMARK(BM_Sizes)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarksIn<QCoreApplication>(
      argc, argv,
      {.prepare =
           [] {
             try {
               // Starting the database here keeps its start out of the benchmarks and turns an
               // exception into a message and a false result.
               instance();
             } catch (const std::exception& error) {
               std::fprintf(stderr, "places_bench: %s\n", error.what());
               return false;
             }
             return true;
           },
       .finish =
           [](std::size_t) {
             // Ends the object that instance() holds; nothing may call instance() after this.
             delete &instance();
             return 0;
           }});
}
