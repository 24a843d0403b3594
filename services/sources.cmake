list(APPEND APP_SOURCES
    services/answer_file.cpp services/answer_file.h
    services/answer_lines.cpp services/answer_lines.h
    services/answer_reader.cpp services/answer_reader.h
    services/api_exception.h
    services/api_service.cpp services/api_service.h
    services/cancel_token.cpp services/cancel_token.h
    services/curl_multi.cpp services/curl_multi.h
    services/curl_transfer.cpp services/curl_transfer.h
    services/json_shapes.cpp services/json_shapes.h
    services/multipart_body.cpp services/multipart_body.h
    services/multipart_boundary.cpp services/multipart_boundary.h
    services/outgoing_request.cpp services/outgoing_request.h
    services/response_text.cpp services/response_text.h
    services/service_http.cpp services/service_http.h
    services/speed_format.cpp services/speed_format.h
    services/synthesis_body.cpp services/synthesis_body.h
    services/transcript.h
    services/transcript_stream.cpp services/transcript_stream.h
    services/transcription_listener.h
)
