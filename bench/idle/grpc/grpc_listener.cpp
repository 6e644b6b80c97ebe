// gRPC alone, for the idle benchmark's reference row: a client holding one open listen stream
// on one document of the document emulator at MERIDALE_FIRESTORE_EMULATOR_HOST, and nothing
// else. It says "startup: first frame" once the server has answered the stream, as the
// program says it at its first frame, then reads until the stream ends. MERIDALE_IDLE_GRPC_ARGS
// gives channel arguments as "name=integer,...", for trying what lowers the library's own cost.

#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

int main() {
  const char* host = std::getenv("MERIDALE_FIRESTORE_EMULATOR_HOST");
  const char* project = std::getenv("MERIDALE_IDLE_PROJECT");
  if (!host || !project) {
    std::fprintf(stderr,
                 "grpc_listener: MERIDALE_FIRESTORE_EMULATOR_HOST and "
                 "MERIDALE_IDLE_PROJECT are needed\n");
    return 2;
  }
  const std::string database = std::string("projects/") + project + "/databases/(default)";
  grpc::ChannelArguments arguments;
  if (const char* given = std::getenv("MERIDALE_IDLE_GRPC_ARGS")) {
    std::stringstream list(given);
    std::string entry;
    while (std::getline(list, entry, ',')) {
      const auto equals = entry.find('=');
      if (equals == std::string::npos) continue;
      arguments.SetInt(entry.substr(0, equals), std::stoi(entry.substr(equals + 1)));
    }
  }
  auto channel = grpc::CreateCustomChannel(host, grpc::InsecureChannelCredentials(), arguments);
  auto stub = google::firestore::v1::Firestore::NewStub(channel);
  grpc::ClientContext context;
  context.AddMetadata("google-cloud-resource-prefix", database);
  context.AddMetadata("authorization", "Bearer owner");
  auto stream = stub->Listen(&context);
  google::firestore::v1::ListenRequest request;
  request.set_database(database);
  auto* target = request.mutable_add_target();
  target->set_target_id(1);
  target->mutable_documents()->add_documents(database + "/documents/idle/alone");
  if (!stream->Write(request)) {
    std::fprintf(stderr, "grpc_listener: the stream could not be opened\n");
    return 1;
  }
  google::firestore::v1::ListenResponse response;
  bool said = false;
  while (stream->Read(&response)) {
    if (!said) {
      std::printf("startup: first frame\n");
      std::fflush(stdout);
      said = true;
    }
  }
  const grpc::Status status = stream->Finish();
  std::fprintf(stderr, "grpc_listener: the stream ended: %s\n", status.error_message().c_str());
  return 1;
}
