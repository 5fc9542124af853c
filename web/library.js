// Linked with --js-library: pulls in the runtime helpers SDL's browser audio calls by name
// (resuming the audio context at the first touch, click or key, as browsers require) and that
// emscripten would otherwise leave out.
mergeInto(LibraryManager.library, {
  switchback_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  switchback_audio_helpers: function () {},
});
